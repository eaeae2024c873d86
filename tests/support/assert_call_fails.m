function err = assert_call_fails (call, id)
  % Runs call (a function of no arguments), which must raise an error with
  % identifier id; returns that error, so that a test can check its message.
  try
    call ();
  catch err
    assert (err.identifier, id);
    return;
  end
  error ('test:notRejected', 'the call was accepted; expected %s', id);
end
