function [F, x, y, z] = make_icosphere (subdivisions)
  % A unit icosphere mesh: an icosahedron subdivided and pushed onto the sphere.
  %
  % [F, x, y, z] = make_icosphere (subdivisions)
  %
  % The unit sphere as an icosahedron whose faces are cut into four
  % `subdivisions` times, every new vertex pushed out onto the sphere:
  % 10 * 4^subdivisions + 2 vertices. F is F-by-3, 1-based. The exact
  % geodesic distance between vertices a and b is acos(dot(p_a, p_b)).
  t = (1 + sqrt (5)) / 2;
  P = [-1 t 0; 1 t 0; -1 -t 0; 1 -t 0; 0 -1 t; 0 1 t; 0 -1 -t; 0 1 -t; ...
       t 0 -1; t 0 1; -t 0 -1; -t 0 1];
  F = [0 11 5; 0 5 1; 0 1 7; 0 7 10; 0 10 11; 1 5 9; 5 11 4; 11 10 2; 10 7 6; 7 1 8; ...
       3 9 4; 3 4 2; 3 2 6; 3 6 8; 3 8 9; 4 9 5; 2 4 11; 6 2 10; 8 6 7; 9 8 1] + 1;
  P = P ./ sqrt (sum (P .^ 2, 2));
  for s = 1:subdivisions
    nf = size (F, 1);
    % Every edge once, with the number of its midpoint.
    edges = [F(:, [1 2]); F(:, [2 3]); F(:, [3 1])];
    [unique_edges, ~, which] = unique (sort (edges, 2), 'rows');
    mid = (P(unique_edges(:, 1), :) + P(unique_edges(:, 2), :)) / 2;
    mid = mid ./ sqrt (sum (mid .^ 2, 2));
    base = size (P, 1);
    P = [P; mid];
    ab = base + which(1:nf);
    bc = base + which(nf + (1:nf));
    ca = base + which(2 * nf + (1:nf));
    F = [F(:, 1) ab ca; F(:, 2) bc ab; F(:, 3) ca bc; ab bc ca];
  end
  x = P(:, 1);
  y = P(:, 2);
  z = P(:, 3);
end
