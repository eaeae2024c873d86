function distances_in_host (K)
  % Times meshdist_distances against the raw "march" call it makes in
  % chunks: K maps (default 300) on a jittered grid of 26244 vertices, on
  % one thread and on every processor, and the helper with the former fixed
  % chunks of 64 for comparison. The calls take turns, seven rounds; the
  % fastest of each is shown, with its speed-up over the raw call on one
  % thread. The helper's figure includes building and releasing the mesh.
  if nargin < 1
    K = 300;
  end
  [F, x, y, z] = make_jittered_grid (162, 0.3, 20261218);
  sources = 1 + floor ((0:K-1) * (numel (x) / K));
  n = nproc ();
  h = meshdist ('init', int32 (F - 1), x, y, z);
  releaser = onCleanup (@() meshdist ('deinit', h));
  calls = {sprintf('march, 1 thread'),        @() meshdist ('march', h, sources)
           sprintf('march, %d threads', n),    @() meshdist ('march', h, sources, 'Threads', n)
           sprintf('helper, %d threads', n),   @() meshdist_distances (F, x, y, z, sources, 'Threads', n)
           sprintf('helper, %d threads, ChunkSize 64', n), ...
               @() meshdist_distances (F, x, y, z, sources, 'Threads', n, 'ChunkSize', 64)};
  best = Inf (rows (calls), 1);
  for round = 1:7
    for c = 1:rows (calls)
      tic;
      evalc ('calls{c, 2} ();');   % (progress lines not shown)
      best(c) = min (best(c), toc);
    end
  end
  printf ('%d maps on a grid of %d vertices, fastest of 7 rounds\n', K, numel (x));
  for c = 1:rows (calls)
    printf ('  %-36s %8.3f s  %5.1fx\n', calls{c, 1}, best(c), best(1) / best(c));
  end
end
