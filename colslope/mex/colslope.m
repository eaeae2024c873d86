% COLSLOPE  Gradient of the sum of the column norms of C*A - B with respect to C.
%
%   S = colslope (C, A, B)
%
% Returns the gradient with respect to C of sum_i norm (C*A(:,i) - B(:,i)),
% the norm ||CA-B||_{2,1}: S = R*diag(w)*A' with R = C*A - B and
% w(i) = 1/norm(R(:,i)). A is M-by-N and sets M and N; C must be M-by-M and
% B M-by-N; all three real, full double matrices. S is M-by-M.
%
% The work runs in two parallel passes (OpenMP; OMP_NUM_THREADS sets the
% number of threads). Every element of S is one fixed sequence of roundings
% (sums in ascending index order, no fused multiply-add), so the result is
% the same bit for bit for any number of threads; it differs from the
% host's own expression in the last places. A column of C*A - B that is
% exactly zero has weight Inf and makes S NaN; A with no columns gives
% zeros(M), A with no rows a 0-by-0 S.
%
% Errors (each leaves the session as it was):
%   colslope:usage           not exactly three inputs
%   colslope:tooManyOutputs  more than one output
%   colslope:badC, colslope:badA, colslope:badB
%                            the named argument is not a real, full double
%                            matrix, or has the wrong shape
%   colslope:outOfMemory     the scratch arrays could not be obtained, or
%                            the threads could not be started
%
% Example:
%   C = randn (50);  A = randn (50, 400);  B = randn (50, 400);
%   S = colslope (C, A, B);
%   R = C*A - B;  S0 = (R ./ sqrt (sum (R.^2, 1))) * A';   % the same, in the host
%   max (abs (S(:) - S0(:))) / max (abs (S0(:)))
