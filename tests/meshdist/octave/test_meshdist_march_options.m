## The name-value options of "march": 'Threads' runs the columns on several
## threads with the same bits, 'Targets' keeps only the rows asked for, and
## every bad option is refused with an identifier, leaving the module working.

%!function n = process_threads ()
%!  text = fileread ('/proc/self/status');
%!  n = str2double (regexp (text, 'Threads:\s*(\d+)', 'tokens', 'once'){1});
%!endfunction

## After a refused call a threaded march with targets on h still works.
%!function assert_march_works (h, D)
%!  assert (isequal (meshdist ('march', h, [1 7], 'Threads', 2, 'Targets', [3 1]), D([3 1], [1 7])));
%!endfunction

%!shared F, x, y, z, h, V, S, D, cores, releaser
%! [F, x, y, z] = make_jittered_grid (24, 0.45, 11);
%! h = meshdist ('init', int32 (F - 1), x, y, z);
%! releaser = onCleanup (@() meshdist ('deinit', h));   % once every block has run
%! V = numel (x);
%! S = 1:V;
%! D = meshdist ('march', h, S);
%! cores = nproc ();

%!test
%! ## Without the option a march starts no thread; with it, the team stays
%! ## for later calls. (The first threaded call of this process is here.)
%! if exist ('/proc/self/status', 'file')
%!   before = process_threads ();
%!   meshdist ('march', h, S(1:40));
%!   assert (process_threads (), before);
%!   meshdist ('march', h, S(1:40), 'Threads', 3);
%!   assert (process_threads () >= before + min (3, cores) - 1);
%!   ## No more threads than processors, however many are asked for.
%!   meshdist ('march', h, S(1:40), 'Threads', 1e6);
%!   assert (process_threads () <= before + cores - 1);
%! end

%!test
%! ## The same bits for every thread count, sources and initial values alike.
%! rand ('seed', 3);
%! initial = Inf (V, 9);
%! initial(sub2ind ([V 9], [5 80 80 300 7 7 7 500 1], [1 2 3 3 4 5 5 6 9])) = [0 0.5 0 2 1e-3 0 0 -1 0];
%! initial(:, 7) = 9999999;
%! initial(:, 8) = 1e300;
%! initial(200:210, 9) = rand (11, 1);
%! Dfield = meshdist ('march', h, initial);
%! for n = unique ([1 2 3 cores 40])
%!   assert (isequal (meshdist ('march', h, S, 'Threads', n), D), sprintf ('sources, %d threads', n));
%!   assert (isequal (meshdist ('march', h, initial, 'Threads', n), Dfield), sprintf ('field, %d threads', n));
%! end

%!test
%! ## Targets are the matching rows of the full maps, in the order given,
%! ## repeats included, as a row or a column, with or without threads.
%! t = [V 1 17 17 300 2];
%! for n = {{}, {'Threads', 1}, {'Threads', 3}, {'Threads', cores}}
%!   assert (isequal (meshdist ('march', h, S, 'Targets', t, n{1}{:}), D(t, :)));
%!   assert (isequal (meshdist ('march', h, S(1:5), n{1}{:}, 'Targets', t'), D(t, 1:5)));
%! end
%! initial = Inf (V, 2);
%! initial([4 90], 1) = 0;
%! initial(:, 2) = 0.25 * (1:V)';
%! full = meshdist ('march', h, initial);
%! assert (isequal (meshdist ('march', h, initial, 'Targets', t, 'Threads', 2), full(t, :)));

%!test
%! ## Empty cases keep their shapes.
%! assert (size (meshdist ('march', h, S(1:4), 'Targets', [])), [0 4]);
%! assert (size (meshdist ('march', h, zeros (1, 0), 'Targets', [3 4 5], 'Threads', 4)), [3 0]);
%! assert (size (meshdist ('march', h, zeros (1, 0), 'Threads', 4)), [V 0]);
%! assert (isequal (meshdist ('march', h, 9, 'Threads', 8), D(:, 9)));

%!test
%! ## Names ignore ASCII case; a later pair overrides an earlier one.
%! assert (isequal (meshdist ('march', h, [2 5], 'threads', 2, 'TARGETS', [1 3]), D([1 3], [2 5])));
%! assert (isequal (meshdist ('march', h, [2 5], 'Targets', 1, 'Targets', [4 6]), D([4 6], [2 5])));
%! assert (isequal (meshdist ('march', h, [2 5], 'Targets', (1:4)', 'thReads', 1, 'threads', 3), D(1:4, [2 5])));
%! assert (isequal (meshdist ('march', h, [2 5], 'Threads'(:), 2), D(:, [2 5])));

%!test
%! ## Every bad option gets an identifier naming what is wrong; each refusal
%! ## is followed by a working call.
%! cases = {
%!   {'Thread', 2},          'meshdist:badOption',  'march: argument 4 names no option \(''Thread''\)'
%!   {'Threads', 2, 'x', 1}, 'meshdist:badOption',  'march: argument 6 names no option \(''x''\)'
%!   {5, 2},                 'meshdist:badOption',  'march: argument 4 must be an option name.*double'
%!   {{'Threads'}, 2},       'meshdist:badOption',  'march: argument 4 must be an option name.*cell'
%!   {'Threads'},            'meshdist:badOption',  'march: the option ''Threads'' \(argument 4\) has no value'
%!   {'Threads', 2, 'targets'}, 'meshdist:badOption', 'march: the option ''Targets'' \(argument 6\) has no value'
%!   {1},                    'meshdist:badOption',  'march: argument 4 must be an option name'
%!   {'Threads', 0},         'meshdist:badThreads', 'march: the value of ''Threads'' must be a whole number of threads, at least 1, not 0$'
%!   {'Threads', -3},        'meshdist:badThreads', '.*not -3$'
%!   {'Threads', 1.5},       'meshdist:badThreads', '.*not 1.5$'
%!   {'Threads', NaN},       'meshdist:badThreads', '.*not NaN$'
%!   {'Threads', Inf},       'meshdist:badThreads', '.*not Inf$'
%!   {'Threads', 2^31},      'meshdist:badThreads', '.*not 2147483648$'
%!   {'Threads', [2 3]},     'meshdist:badThreads', 'march: the value of ''Threads'' must be a real number.*2-element double'
%!   {'Threads', []},        'meshdist:badThreads', '.*0-element double'
%!   {'Threads', '4'},       'meshdist:badThreads', '.*1-element char'
%!   {'Threads', true},      'meshdist:badThreads', '.*1-element logical'
%!   {'Threads', 2i},        'meshdist:badThreads', '.*1-element complex double'
%!   {'Targets', 0},         'meshdist:badTargets', 'march: target 0 \(element 1 of ''Targets''\) names no vertex; targets are 1-based vertex numbers 1 \.\.\. 576'
%!   {'Targets', [1 577]},   'meshdist:badTargets', 'march: target 577 \(element 2 of'
%!   {'Targets', [3 2.5]},   'meshdist:badTargets', 'march: target 2.5 '
%!   {'Targets', NaN},       'meshdist:badTargets', 'march: target NaN '
%!   {'Targets', -Inf},      'meshdist:badTargets', 'march: target -Inf '
%!   {'Targets', int32(2)},  'meshdist:badTargets', 'march: the value of ''Targets'' must be a real double vector.*1-by-1 int32'
%!   {'Targets', ones(2)},   'meshdist:badTargets', '.*2-by-2 double'
%!   {'Targets', [1 2i]},    'meshdist:badTargets', '.*1-by-2 complex double'
%!   {'Targets', sparse(1)}, 'meshdist:badTargets', '.*1-by-1 sparse double'
%!   {'Targets', {1}},       'meshdist:badTargets', '.*1-by-1 cell'
%!   {'Targets', zeros(1,1,2)}, 'meshdist:badTargets', '.*double'
%! };
%! for i = 1:rows (cases)
%!   assert_call_fails (@() meshdist ('march', h, [1 2], cases{i, 1}{:}), cases{i, 2}, ['^meshdist: ' cases{i, 3}]);
%!   assert_march_works (h, D);
%! end

%!test
%! ## The checks of the three arguments come first, as without options.
%! cases = {@() meshdist ('march', h, 0, 'Threads', 0), 'meshdist:badSources', 'march: source number 0 '
%!          @() meshdist ('march', h, zeros (3, 2), 'Threads', 2), 'meshdist:badInitialValues', 'march: argument 3 has 3 rows'
%!          @() meshdist ('march', uint64 (1), 1, 'Threads', 2), 'meshdist:badHandle', 'march: the mesh handle 1 names no live mesh'};
%! for i = 1:rows (cases)
%!   assert_call_fails (cases{i, 1}, cases{i, 2}, ['^meshdist: ' cases{i, 3}]);
%!   assert_march_works (h, D);
%! end
%! try
%!   [a, b] = meshdist ('march', h, 1, 'Threads', 2);
%!   error ('test:notRejected', 'accepted');
%! catch err
%!   assert (err.identifier, 'meshdist:tooManyOutputs');
%! end

