function err = assert_call_fails (call, id, pattern)
  % Runs call (a function of no arguments), which must raise an error with
  % identifier id and, if pattern is given, a message matching that regular
  % expression; returns the error, so that a test can check more of it.
  try
    call ();
  catch err
    assert (err.identifier, id);
    if nargin > 2
      assert (! isempty (regexp (err.message, pattern, 'once')), ...
              sprintf ('message "%s" does not match "%s"', err.message, pattern));
    end
    return;
  end
  error ('test:notRejected', 'the call was accepted; expected %s', id);
end
