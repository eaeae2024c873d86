function run_octave_test_file (file)
  % Runs every test block of one file, prints its failures, and exits with a
  % non-zero status unless all of them passed.
  [npass, ntotal] = test (file, 'quiet', stdout);
  printf ('%s: %d of %d passed\n', file, npass, ntotal);
  exit (double (npass ~= ntotal || ntotal == 0));
end
