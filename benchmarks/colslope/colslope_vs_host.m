function colslope_vs_host (sizes)
  % Times colslope against the host's own vectorised expression, side by
  % side in one host session, fastest of three calls each. Thread counts
  % come from the environment: OMP_NUM_THREADS for colslope,
  % OPENBLAS_NUM_THREADS for the host's BLAS.
  if nargin < 1
    sizes = [32 100000; 128 10000; 500 5000; 1000 1000; 2000 2000; 4000 4000];
  end
  printf ('%6s %7s %12s %12s %9s %10s\n', 'M', 'N', 'colslope ms', 'host ms', 'host/cols', 'cols GF/s');
  for row = 1:rows (sizes)
    M = sizes(row, 1);
    N = sizes(row, 2);
    randn ('seed', M + N);
    C = randn (M);
    A = randn (M, N);
    B = randn (M, N);
    tc = inf;
    th = inf;
    % Each side runs its three calls in a row: the BLAS's threads keep
    % spinning for a while after a product and would take cores from the
    % next colslope call (and OpenMP's threads likewise from the BLAS).
    for k = 1:3
      t0 = tic ();
      S = colslope (C, A, B);
      tc = min (tc, toc (t0));
    end
    pause (0.2);
    for k = 1:3
      t0 = tic ();
      R = C*A - B; w = 1./sqrt (sum (R.^2, 1)); S0 = (R.*w)*A';
      th = min (th, toc (t0));
    end
    pause (0.2);
    clear R w S S0;
    printf ('%6d %7d %12.2f %12.2f %9.2f %10.1f\n', M, N, 1000*tc, 1000*th, th/tc, 4*M*M*N/tc/1e9);
  end
end
