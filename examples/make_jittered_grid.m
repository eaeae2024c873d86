function [F, x, y, z] = make_jittered_grid (n, jitter, seed)
  % A planar triangle mesh of the unit square on a jittered n-by-n grid.
  %
  % [F, x, y, z] = make_jittered_grid (n, jitter, seed)
  %
  % n-by-n vertices on the unit square in the plane z = 0; every interior
  % vertex moved by up to `jitter` times the spacing in x and y, and every
  % cell cut along one of its two diagonals, both chosen reproducibly from
  % `seed`. The boundary stays straight, so the domain is convex and the
  % exact geodesic distance is the Euclidean one. Vertex (i, j) (0-based)
  % is number 1 + i + n*j. F is F-by-3, 1-based.
  h = 1 / (n - 1);
  [i, j] = ndgrid (0:n-1, 0:n-1);
  interior = i > 0 & i < n - 1 & j > 0 & j < n - 1;
  dx = (2 * noise (numel (i), seed) - 1) * jitter * h;
  dy = (2 * noise (numel (i), seed + 1) - 1) * jitter * h;
  x = i(:) * h + dx .* interior(:);
  y = j(:) * h + dy .* interior(:);
  z = zeros (n * n, 1);

  [ci, cj] = ndgrid (0:n-2, 0:n-2);
  v00 = 1 + ci(:) + n * cj(:);
  v10 = v00 + 1;
  v01 = v00 + n;
  v11 = v01 + 1;
  flip = noise (numel (v00), seed + 2) < 0.5;
  F = zeros (2 * numel (v00), 3);
  F(1:2:end, :) = [v00 v10 v11] .* flip + [v00 v10 v01] .* ~flip;
  F(2:2:end, :) = [v00 v11 v01] .* flip + [v10 v11 v01] .* ~flip;
end

function u = noise (count, seed)
  % Reproducible numbers in [0, 1), the same in every host (no use of the
  % host's own generator and its state).
  k = (1:count)' + 1000 * seed;
  u = mod (sin (k * 12.9898 + 78.233) * 43758.5453, 1);
end
