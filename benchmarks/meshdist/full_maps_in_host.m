function full_maps_in_host (threads, rounds)
  % Times 64 full maps on the icosphere of 163842 vertices against the same
  % marches with 'Targets' (the 64 sources themselves, spread over the whole
  % mesh, so every march runs almost to its end), on every processor by
  % default. The two calls take turns; the fastest of each is shown. Their
  % difference is what a V-by-64 result costs beyond the marches: creating
  % it, the first touch of its pages, and the host taking it over.
  if nargin < 1
    threads = nproc ();
  end
  if nargin < 2
    rounds = 15;
  end
  [F, x, y, z] = make_icosphere (7);
  V = numel (x);
  K = 64;
  sources = 1 + floor ((0:K-1) * (V / K));
  h = meshdist ('init', int32 (F - 1), x, y, z);
  releaser = onCleanup (@() meshdist ('deinit', h));
  full = Inf;
  targets = Inf;
  for r = 1:rounds
    tic;
    D = meshdist ('march', h, sources, 'Threads', threads);
    full = min (full, toc);
    clear D
    tic;
    D = meshdist ('march', h, sources, 'Threads', threads, 'Targets', sources);
    targets = min (targets, toc);
    clear D
  end
  tunables = getenv ('GLIBC_TUNABLES');
  if isempty (tunables)
    tunables = '(none)';
  end
  printf ('%d maps on the icosphere of %d vertices, %d threads, fastest of %d rounds\n', ...
          K, V, threads, rounds);
  printf ('  full V-by-%d result %8.1f ms\n', K, 1000 * full);
  printf ('  ''Targets'' (%d rows)  %8.1f ms\n', K, 1000 * targets);
  printf ('  ratio %.3f, difference %.1f ms; GLIBC_TUNABLES=%s\n', full / targets, ...
          1000 * (full - targets), tunables);
end
