function demo_colslope ()
  % Gradient of sum(||C*A(:,i) - B(:,i)||) with respect to C on random
  % problems: colslope against the host's own vectorised expression.
  printf ('colslope: S = colslope(C, A, B), the gradient of ||CA-B||_{2,1} with respect to C\n');
  printf ('%6s %7s %14s %14s %9s %16s\n', 'M', 'N', 'colslope s', 'expression s', 'speed-up', 'max rel. diff.');
  randn ('seed', 42);
  for sz = [32 100000; 128 10000; 500 5000; 1000 1000]'
    M = sz(1);  N = sz(2);
    C = randn (M);  A = randn (M, N);  B = randn (M, N);
    [S, moduleTime] = fastest (@() colslope (C, A, B));
    [ref, hostTime] = fastest (@() hostExpression (C, A, B));
    difference = max (abs (S(:) - ref(:))) / max (abs (ref(:)));
    printf ('%6d %7d %14.4f %14.4f %8.1fx %16.2e\n', M, N, moduleTime, hostTime, ...
            hostTime / moduleTime, difference);
  end
end

function S = hostExpression (C, A, B)
  R = C*A - B;
  w = 1./sqrt (sum (R.^2, 1));
  S = (R.*w)*A';
end

% Fastest of three runs, so that a first call's page faults do not count.
function [result, seconds] = fastest (f)
  seconds = Inf;
  for k = 1:3
    t = tic ();
    result = f ();
    seconds = min (seconds, toc (t));
  end
end
