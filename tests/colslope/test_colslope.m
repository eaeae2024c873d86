%!shared usage, tooMany
%! usage = 'Usage: [S] = colslope(C,A,B) where ||CA-B||_{2,1}.';
%! tooMany = 'Too many output arguments.';

%!function S = hostGradient (C, A, B)
%!  R = C*A - B;
%!  w = 1./sqrt (sum (R.^2, 1));
%!  S = (R.*w)*A';
%!endfunction

%!function twoOutputs (varargin)
%!  [S, T] = colslope (varargin{:});
%!endfunction

%!function expectError (call, id, pattern)
%!  try
%!    call ();
%!  catch err
%!    assert (err.identifier, id);
%!    assert (! isempty (regexp (err.message, pattern, 'once')), err.message);
%!    return;
%!  end
%!  error ('no error raised; expected %s', id);
%!endfunction

%!test
%! % Argument count is checked before output count.
%! expectError (@() colslope (), 'colslope:usage', 'Usage: \[S\] = colslope\(C,A,B\)');
%! expectError (@() colslope (1, 2), 'colslope:usage', 'Usage: \[S\] = colslope\(C,A,B\)');
%! expectError (@() colslope (1, 2, 3, 4), 'colslope:usage', 'Usage');
%! expectError (@() twoOutputs (1, 2), 'colslope:usage', ['^colslope: ' regexptranslate('escape', usage) '$']);
%! expectError (@() twoOutputs (1, 2, 3), 'colslope:tooManyOutputs', ['^colslope: ' tooMany '$']);
%! expectError (@() twoOutputs (1, 2, 3, 4), 'colslope:usage', 'Usage');
%! assert (colslope (2, 3, 1), 3 + 2^-51);

%!test
%! % With no output requested the result still arrives, in ans.
%! colslope (2, 3, 1);
%! assert (ans, 3 + 2^-51);

%!test
%! C = [1 2; 3 4];  A = [1 1; 0 1];  B = zeros (2);
%! w = 1 ./ sqrt ([10 58]);
%! assert (colslope (C, A, B), [w(1) + 3*w(2), 3*w(2); 3*w(1) + 7*w(2), 7*w(2)], eps);

%!test
%! % Empty problems: no columns gives zeros, no rows an empty result.
%! assert (colslope (magic (3), zeros (3, 0), zeros (3, 0)), zeros (3));
%! assert (size (colslope ([], zeros (0, 4), zeros (0, 4))), [0 0]);

%!test
%! % Wrong classes are rejected with the argument's name, for each argument.
%! good = {eye(3), ones(3, 4), zeros(3, 4)};
%! names = {'C', 'A', 'B'};
%! bad = {@(x) single(x), @(x) complex(x, 1), @(x) sparse(x), @(x) int32(x), ...
%!        @(x) x > 0, @(x) char(x + 65), @(x) num2cell(x), @(x) struct('x', x)};
%! for p = 1:3
%!   for b = 1:numel (bad)
%!     args = good;
%!     args{p} = bad{b} (args{p});
%!     expectError (@() colslope (args{:}), ['colslope:bad' names{p}], ...
%!                  ['^colslope: ' names{p} ' must be a real, full double matrix']);
%!     % The module is still usable afterwards.
%!     assert (size (colslope (good{:})), [3 3]);
%!   end
%! end

%!test
%! % Wrong shapes: C must be M-by-M and B M-by-N, both taken from A.
%! A = ones (3, 4);
%! expectError (@() colslope (ones (2), A, A), 'colslope:badC', 'M-by-M with M = size\(A,1\) = 3; got 2-by-2');
%! expectError (@() colslope (ones (3, 2), A, A), 'colslope:badC', 'got 3-by-2');
%! expectError (@() colslope (eye (3), A, ones (3, 5)), 'colslope:badB', 'M-by-N like A \(3-by-4\); got 3-by-5');
%! expectError (@() colslope (eye (3), A, ones (4, 3)), 'colslope:badB', 'got 4-by-3');
%! expectError (@() colslope (eye (3), A, ones (1, 12)), 'colslope:badB', 'got 1-by-12');
%! expectError (@() colslope (eye (3), ones (3, 4, 2), ones (3, 4)), 'colslope:badA', 'with 3 dimensions');
%! assert (size (colslope (eye (3), A, zeros (3, 4))), [3 3]);

%!test
%! % Agreement with the host's own expression on random problems.
%! rand ('seed', 1);  randn ('seed', 1);
%! for sz = [1 1; 1 9; 7 3; 16 16; 40 25; 61 200; 130 300]'
%!   M = sz(1);  N = sz(2);
%!   C = randn (M);  A = randn (M, N);  B = randn (M, N);
%!   S = colslope (C, A, B);
%!   ref = hostGradient (C, A, B);
%!   assert (size (S), [M M]);
%!   assert (norm (S - ref, 'fro') <= 1e-12 * norm (ref, 'fro'), sprintf ('M = %d, N = %d', M, N));
%! end

%!function S = plainGradient (C, A, B)
%!  % Every sum in ascending order from +0, each product rounded before it is
%!  % added: element-wise steps over whole arrays, never a matrix product.
%!  [M, N] = size (A);
%!  R = zeros (M, N);
%!  for k = 1:M
%!    R = R + C(:, k) .* A(k, :);
%!  end
%!  R = R - B;
%!  ss = zeros (1, N);
%!  for j = 1:M
%!    ss = ss + R(j, :) .* R(j, :);
%!  end
%!  T = A .* (1 ./ sqrt (ss));
%!  S = zeros (M);
%!  for l = 1:N
%!    S = S + R(:, l) .* T(:, l)';
%!  end
%!endfunction

%!test
%! % The module as shipped, with the kernels its processor check picks and
%! % the runtime's team, gives the bits of plain evaluation, on sizes that
%! % take the vector tiles, their edges and the scalar path.
%! randn ('seed', 7);
%! for sz = [1 1; 3 7; 9 40; 61 300; 200 130; 517 260]'
%!   M = sz(1);  N = sz(2);
%!   C = randn (M);  A = randn (M, N);  B = randn (M, N);
%!   S = colslope (C, A, B);
%!   assert (isequal (typecast (S(:), 'uint64'), typecast (plainGradient (C, A, B)(:), 'uint64')), ...
%!           sprintf ('M = %d, N = %d', M, N));
%! end

%!test
%! % The inputs are read only.
%! C = randn (5);  A = randn (5, 7);  B = randn (5, 7);
%! C0 = C;  A0 = A;  B0 = B;
%! colslope (C, A, B);
%! assert (isequal (C, C0) && isequal (A, A0) && isequal (B, B0));

%!test
%! % A column that is fitted exactly has weight Inf: every element becomes NaN.
%! C = randn (6);  A = randn (6, 4);  B = randn (6, 4);
%! A(:, 3) = [1; 0; 0; 0; 0; 0];
%! B(:, 3) = C(:, 1);
%! assert (all (isnan (colslope (C, A, B)(:))));

%!function bytes = virtualMemoryBytes ()
%!  text = fileread (sprintf ('/proc/%d/status', getpid ()));
%!  bytes = 1024 * sscanf (regexp (text, 'VmSize:\s*\d+', 'match', 'once'), 'VmSize: %d');
%!endfunction

%!test
%! % Scratch memory that cannot be obtained is a clean host error, and the
%! % module works on afterwards. The address-space limit of this process is
%! % lowered so that the weights still fit but the residual does not.
%! [status, ~] = system ('command -v prlimit');
%! if status != 0
%!   return;   % no prlimit: nothing to lower the limit with
%! end
%! colslope (eye (2), ones (2, 3), zeros (2, 3));   % worker threads exist already
%! N = 20e6;
%! A = ones (2, N);  B = zeros (2, N);
%! vmBytes = virtualMemoryBytes ();
%! unwind_protect
%!   system (sprintf ('prlimit --pid %d --as=%d:', getpid (), vmBytes + 8*N + 64e6));
%!   expectError (@() colslope (eye (2), A, B), 'colslope:outOfMemory', 'Not enough memory for the residual');
%! unwind_protect_cleanup
%!   system (sprintf ('prlimit --pid %d --as=unlimited:', getpid ()));
%! end_unwind_protect
%! clear A B;
%! assert (colslope (2, 3, 1), 3 + 2^-51);

%!test
%! % When S itself cannot be made the error is colslope's too: C fits under
%! % the limit, an S of the same size does not.
%! [status, ~] = system ('command -v prlimit');
%! if status != 0
%!   return;
%! end
%! colslope (eye (2), ones (2, 3), zeros (2, 3));
%! M = 3000;
%! C = ones (M);  A = ones (M, 1);  B = zeros (M, 1);
%! vmBytes = virtualMemoryBytes ();
%! unwind_protect
%!   system (sprintf ('prlimit --pid %d --as=%d:', getpid (), vmBytes + 30e6));
%!   expectError (@() colslope (C, A, B), 'colslope:outOfMemory', '^colslope: Not enough memory for S \(3000-by-3000 doubles\)\.$');
%! unwind_protect_cleanup
%!   system (sprintf ('prlimit --pid %d --as=unlimited:', getpid ()));
%! end_unwind_protect
%! clear C A B;
%! assert (colslope (2, 3, 1), 3 + 2^-51);

%!test
%! % Small thread stacks (OMP_STACKSIZE, ulimit -s) do not bring the host
%! % down: nothing large lives on a thread's stack. Each runs in a fresh host.
%! moduleDir = fileparts (which ('colslope'));
%! octave = fullfile (OCTAVE_HOME (), 'bin', 'octave-cli');
%! code = 'randn ("seed", 1); S = colslope (randn (400), randn (400, 700), randn (400, 700)); printf ("%d", all (isfinite (S(:))))';
%! settings = {'OMP_STACKSIZE=256K OMP_NUM_THREADS=4', 'OMP_STACKSIZE=1M OMP_NUM_THREADS=2', ...
%!             'ulimit -s 1024 && OMP_NUM_THREADS=3'};
%! for k = 1:numel (settings)
%!   [status, out] = system (sprintf ('%s OCTAVE_HISTFILE=/dev/null "%s" --no-gui --norc --path "%s" --eval ''%s''', ...
%!                                    settings{k}, octave, moduleDir, code));
%!   assert (status, 0, settings{k});
%!   assert (strtrim (out), '1', settings{k});
%! end
