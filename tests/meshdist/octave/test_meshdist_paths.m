## Shortest paths by descent of a distance map, maps from surface points,
## and the path between two points: against straight lines on the plane and
## great circles on the sphere, on the surface at every step, and with a
## clear end for every degenerate start.

## The length of a polyline (N-by-3 points).
%!function len = path_length (X)
%!  len = sum (sqrt (sum (diff (X, 1, 1) .^ 2, 2)));
%!endfunction

## What every path must be: X and S name the same points; each segment
## lies on the face S names for its end (both ends inside it, on its
## plane); and the map, interpolated at the points, strictly falls (the
## last point may be a source point inside a face, at distance 0).
%!function check_path (F, P, D, X, S)
%!  n = rows (X);
%!  assert (columns (S), 4);
%!  assert (rows (S), n);
%!  corners = F(S(:, 1), :);
%!  W = S(:, 2:4);
%!  assert (all (W(:) >= 0) && max (abs (sum (W, 2) - 1)) < 1e-12);
%!  at = [sum(W .* reshape (P(corners, 1), n, 3), 2), sum(W .* reshape (P(corners, 2), n, 3), 2), ...
%!        sum(W .* reshape (P(corners, 3), n, 3), 2)];
%!  scale = max (max (P) - min (P));
%!  assert (max (abs (at(:) - X(:))) < 1e-12 * scale);
%!  for k = 1:n - 1
%!    % Point k in the face of point k + 1: inside it, on its plane.
%!    c = F(S(k + 1, 1), :);
%!    a = P(c(1), :);  e1 = P(c(2), :) - a;  e2 = P(c(3), :) - a;
%!    G = [e1; e2] * [e1; e2]';
%!    st = G \ ([e1; e2] * (X(k, :) - a)');
%!    w = [1 - sum(st), st'];
%!    assert (min (w) > -1e-9, sprintf ('point %d is outside face %d', k, S(k + 1, 1)));
%!    assert (norm (w * P(c, :) - X(k, :)) < 1e-9 * scale, sprintf ('point %d is off face %d', k, S(k + 1, 1)));
%!  end
%!  values = sum (W .* reshape (D(corners), n, 3), 2);
%!  falls = diff (values) < 0;
%!  assert (all (falls(1:end - 1)), 'the map does not fall at every step');
%!  assert (n == 1 || falls(end) || values(end) >= 0);
%!endfunction

%!shared n, F, P, centre, D, exact, mapError
%! n = 41;
%! [F, x, y, z] = make_jittered_grid (n, 0.3, 5);
%! P = [x y z];
%! centre = 1 + (n - 1) / 2 * (1 + n);
%! D = meshdist_distances (F, P, centre);
%! exact = hypot (x - x(centre), y - y(centre));
%! mapError = max (abs (D - exact));

%!test
%! ## Plane: from corners, edges and inside, the path ends at the source, is
%! ## no longer than the straight segment plus the map's own error, and
%! ## stays within a band of a grid spacing around the segment.
%! h = 1 / (n - 1);
%! for start = [1, n, n * n, n * n - n + 1, 5, 20 * n + 1, 300, 1000, 1234, centre + 3]
%!   [X, S, status] = meshdist_path (F, P, D, start);
%!   check_path (F, P, D, X, S);
%!   assert (status, 'source');
%!   assert (X(1, :), P(start, :));
%!   assert (X(end, :), P(centre, :));
%!   len = path_length (X);
%!   assert (len >= exact(start) - 1e-12);
%!   assert (len <= exact(start) + mapError, sprintf ('from %d: length %g, distance %g', start, len, exact(start)));
%!   u = (P(centre, :) - P(start, :)) / exact(start);
%!   r = X - P(start, :);
%!   assert (max (sqrt (sum ((r - (r * u') * u) .^ 2, 2))) < h);
%! end

%!test
%! ## Sphere: the path lies near the great circle through its two ends
%! ## (within an edge length; starts short of the antipode, where every
%! ## great circle is nearly as short), and its length is the great-circle
%! ## distance within the map's own error.
%! [G, x, y, z] = make_icosphere (4);
%! Q = [x y z];
%! M = meshdist_distances (G, Q, 1);
%! spacing = mean (sqrt (sum ((Q(G(:, 1), :) - Q(G(:, 2), :)) .^ 2, 2)));
%! arc = acos (min (1, max (-1, Q * Q(1, :)')));
%! mapError = max (abs (M - arc));
%! for start = [2 50 199 265 396 527 593 921 1052 1446 1840]
%!   [X, S, status] = meshdist_path (G, Q, M, start);
%!   check_path (G, Q, M, X, S);
%!   assert (status, 'source');
%!   normal = cross (Q(1, :), Q(start, :));
%!   normal = normal / norm (normal);
%!   assert (max (abs (X * normal')) < spacing, sprintf ('from %d: %g off the great circle', start, max (abs (X * normal'))));
%!   len = path_length (X);
%!   assert (abs (len - arc(start)) < mapError, sprintf ('from %d: length %g, arc %g', start, len, arc(start)));
%!   assert (len >= M(start) - mapError);
%! end

%!test
%! ## Any map at all, random values included: the descent ends, each step
%! ## lower than the one before, at a vertex with nothing lower around it.
%! [G, x, y, z] = meshdist_read_mesh (meshdist_sample_mesh ());
%! Q = [x y z];
%! for seed = 1:4
%!   M = mod (sin ((1:rows (Q))' * 12.9898 * seed + 78.233) * 43758.5453, 1);
%!   for from = {1, 700, [40, 0.2, 0.3, 0.5]}
%!     [X, S, status] = meshdist_path (G, Q, M, from{1});
%!     check_path (G, Q, M, X, S);
%!     assert (any (strcmp (status, {'minimum', 'flat'})), status);
%!   end
%! end

%!test
%! ## Degenerate starts, each with its clear end.
%! ## At a source: the start alone.
%! [X, S, status] = meshdist_path (F, P, D, centre);
%! assert ({X, status}, {P(centre, :), 'source'});
%! assert (S(1, 1 + find (F(S(1, 1), :) == centre)), 1);
%! ## A flat map: nothing lowers it.
%! [X, S, status] = meshdist_path (F, P, 5 * ones (n * n, 1), 300);
%! assert ({rows(X), status}, {1, 'flat'});
%! ## On a boundary edge (the bottom side, y = 0): inside the face beside it.
%! f = find (sum (reshape (P(F, 2), [], 3) == 0, 2) == 2, 1);
%! w = double (P(F(f, :), 2) == 0)' / 2;
%! [X, S, status] = meshdist_path (F, P, D, [f, w]);
%! check_path (F, P, D, X, S);
%! assert (status, 'source');
%! assert (path_length (X) <= norm (X(1, :) - P(centre, :)) + mapError);

%!test
%! ## Unreached: a second grid apart from the first is never reached.
%! [G, x, y, z] = make_jittered_grid (5, 0.3, 1);
%! V = numel (x);
%! G2 = [G; G + V];
%! Q = [x y z; x + 3, y, z];
%! M = meshdist_distances (G2, Q, 1);
%! [X, S, status] = meshdist_path (G2, Q, M, V + 7);
%! assert ({X, status}, {Q(V + 7, :), 'unreached'});
%! [X, S, status] = meshdist_path (G2, Q, M, [rows(G) + 3, 0.2, 0.3, 0.5]);
%! assert ({rows(X), status}, {1, 'unreached'});
%! [X, d, S, status] = meshdist_path_between (G2, Q, 1, [rows(G) + 3, 0.2, 0.3, 0.5]);
%! assert ({rows(X), d, status}, {1, 9999999, 'unreached'});
%! ## A vertex in no face: a path of itself, reached only as a source.
%! Q3 = [Q; 9 9 9];
%! M3 = [M; 0];
%! [X, S, status] = meshdist_path (G2, Q3, M3, 2 * V + 1);
%! assert ({X, S, status}, {[9 9 9], [0 1 0 0], 'source'});
%! [X, d, S, status] = meshdist_path_between (G2, Q3, 1, 2 * V + 1);
%! assert ({d, status}, {9999999, 'unreached'});

%!test
%! ## Faces without area: a face's third corner moved onto the middle of
%! ## its first side. The march and the descent cross or skirt it, and a
%! ## start on it goes straight to a lower corner; every end is clear.
%! [G, x, y, z] = make_jittered_grid (11, 0, 1);
%! for k = [2 * 45 + 1, 2 * 73 + 1]
%!   c = G(k, :);
%!   [x(c(3)), y(c(3))] = deal ((x(c(1)) + x(c(2))) / 2, y(c(1)));
%! end
%! Q = [x y z];
%! area = sqrt (sum (cross (Q(G(:, 2), :) - Q(G(:, 1), :), Q(G(:, 3), :) - Q(G(:, 1), :), 2) .^ 2, 2));
%! flat = find (area < 1e-15);
%! assert (! isempty (flat));
%! M = meshdist_distances (G, Q, 1);
%! for from = [{121, 61, 62, 50}, num2cell([flat, repmat([0.2 0.3 0.5], numel (flat), 1)], 2)']
%!   [X, S, status] = meshdist_path (G, Q, M, from{1});
%!   check_path (G, Q, M, X, S);
%!   assert (any (strcmp (status, {'source', 'minimum', 'flat'})), status);
%! end
