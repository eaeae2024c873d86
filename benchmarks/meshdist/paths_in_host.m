function paths_in_host ()
  % Times shortest paths inside the host: meshdist_path across a jittered
  % grid of 100489 vertices (corner to centre) and across the icosphere of
  % 163842 vertices (a quarter of the way round), on a map marched
  % beforehand; and meshdist_path_between for a pair about 10 edge lengths
  % apart and for a far pair on the icosphere, against the full map and a
  % path on it. Fastest of three calls each.
  printf ('%-34s %8s %7s %9s %9s\n', 'call', 'vertices', 'points', 'call s', 'targets');
  n = 317;
  [F, x, y, z] = make_jittered_grid (n, 0.3, 5);
  centre = 1 + (n - 1) / 2 * (1 + n);
  D = meshdist_distances (F, x, y, z, centre);
  [t, X] = fastest (@() meshdist_path (F, x, y, z, D, 1), 3);
  printf ('%-34s %8d %7d %9.3f %9s\n', 'path, grid corner to centre', numel (x), rows (X), t, '-');

  [F, x, y, z] = make_icosphere (7);
  P = [x y z];
  V = numel (x);
  D = meshdist_distances (F, P, 1);
  far = find (abs (P * P(1, :)') < 0.01, 1);
  [t, X] = fastest (@() meshdist_path (F, P, D, far), 3);
  printf ('%-34s %8d %7d %9.3f %9s\n', 'path, icosphere quarter round', V, rows (X), t, '-');
  spacing = mean (sqrt (sum ((P(F(:, 1), :) - P(F(:, 2), :)) .^ 2, 2)));
  near = find (abs (acos (min (1, P * P(1, :)')) - 10 * spacing) < spacing / 2, 1);
  for pair = [near, far]
    [t, X, d, S, status, marched] = fastest_between (F, P, 1, pair);
    printf ('%-34s %8d %7d %9.3f %9d\n', sprintf ('between, d = %.3f', d), V, rows (X), t, marched.targets);
    t = fastest (@() meshdist_path (F, P, meshdist_distances (F, P, 1), pair), 3);
    printf ('%-34s %8d %7s %9.3f %9d\n', '  full map and path', V, '', t, V);
  end
end

function [t, X] = fastest (call, repeats)
  t = Inf;
  for r = 1:repeats
    tic;
    X = call ();
    t = min (t, toc);
  end
end

function [t, X, d, S, status, marched] = fastest_between (F, P, from, to)
  t = Inf;
  for r = 1:3
    tic;
    [X, d, S, status, marched] = meshdist_path_between (F, P, from, to);
    t = min (t, toc);
  end
end
