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
%!    if det (G) <= 1e-20 * G(1, 1) * G(2, 2)
%!      % A face without area is a segment: the point lies on its longest side.
%!      sides = [c(1) c(2); c(2) c(3); c(3) c(1)];
%!      [~, s] = max (sum ((P(sides(:, 1), :) - P(sides(:, 2), :)) .^ 2, 2));
%!      p = P(sides(s, 1), :);  q = P(sides(s, 2), :);
%!      t = min (1, max (0, (X(k, :) - p) * (q - p)' / ((q - p) * (q - p)')));
%!      assert (norm (p + t * (q - p) - X(k, :)) < 1e-9 * scale);
%!      continue;
%!    end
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

%!test
%! ## Surface points as sources. A point at a corner has the vertex's own
%! ## map, bit for bit; a point inside a face starts its corners at their
%! ## straight-line distance and is within the scheme's error of the plane's
%! ## distance everywhere; the 3-D form places the same point; 'Each' gives
%! ## each point's map, and the map of several points is the nearest's
%! ## within the scheme's error.
%! f = 700;
%! corner = F(f, 2);
%! assert (isequal (meshdist_distances_from_points (F, P, [f 0 1 0]), meshdist_distances (F, P, corner)));
%! points = [f, 0.2, 0.3, 0.5; 2000, 1/3, 1/3, 1/3; 2000, 0.5, 0.5, 0];
%! M = meshdist_distances_from_points (F, P, points, 'Each', true);
%! assert (size (M), [n * n, 3]);
%! for k = 1:3
%!   at = points(k, 2:4) * P(F(points(k, 1), :), :);
%!   straight = sqrt (sum ((P - at) .^ 2, 2));
%!   assert (M(F(points(k, 1), :), k), straight(F(points(k, 1), :)), 1e-15);
%!   assert (all (M(:, k) >= straight - 1e-12) && max (M(:, k) - straight) < 0.03);
%!   assert (isequal (M(:, k), meshdist_distances_from_points (F, P, points(k, :))));
%!   M3 = meshdist_distances_from_points (F, P, [points(k, 1), at], 'Coordinates', 'cartesian');
%!   assert (M3, M(:, k), 1e-14);
%! end
%! joint = meshdist_distances_from_points (F, P, points);
%! assert (max (abs (joint - min (M, [], 2))) < mapError);
%! assert (joint(F(f, :)), min (M(F(f, :), :), [], 2));

%!test
%! ## A path to a surface point: with the point as 'Sources' it ends on the
%! ## point itself, without it at the lowest corner of the point's face.
%! point = [700, 0.2, 0.3, 0.5];
%! at = point(2:4) * P(F(700, :), :);
%! M = meshdist_distances_from_points (F, P, point);
%! [X, S, status] = meshdist_path (F, P, M, n * n, 'Sources', point);
%! check_path (F, P, M, X, S);
%! assert ({status, X(end, :), S(end, :)}, {'source', at, point});
%! assert (path_length (X) <= norm (P(n * n, :) - at) + mapError);
%! [X, S, status] = meshdist_path (F, P, M, n * n);
%! [~, lowest] = min (M(F(700, :)));
%! assert ({status, X(end, :)}, {'minimum', P(F(700, lowest), :)});
%! ## The same path with both points as 3-D points on their faces (and an
%! ## option name in another case).
%! [X3, S3, status] = meshdist_path (F, P, M, [800, [0.3 0.3 0.4] * P(F(800, :), :)], ...
%!                                   'sources', [700, at], 'COORDINATES', 'cartesian');
%! [Xb, Sb] = meshdist_path (F, P, M, [800, 0.3, 0.3, 0.4], 'Sources', point);
%! assert ({status, rows(X3)}, {'source', rows(Xb)});
%! assert (X3, Xb, 1e-12);
%! ## A start in the source's face goes straight to it.
%! [X, S, status] = meshdist_path (F, P, M, [700, 0.6, 0.2, 0.2], 'Sources', point);
%! assert ({rows(X), status, X(end, :)}, {2, 'source', at});

%!test
%! ## The pair helper gives the path and distance of the full map, whichever
%! ## ends are vertices or surface points, ordered from `from` to `to`.
%! [G, x, y, z] = make_icosphere (4);
%! Q = [x y z];
%! pairs = {1, 500; 1, [2000, 0.2, 0.3, 0.5]; [100, 0.5, 0.5, 0], [3000, 0.1, 0.1, 0.8]; ...
%!          [100, 0.5, 0.5, 0], 1200; 7, 7; [5, 0.2, 0.2, 0.6], [5, 0.6, 0.2, 0.2]};
%! for k = 1:rows (pairs)
%!   [from, to] = deal (pairs{k, :});
%!   [X, d, S, status, marched] = meshdist_path_between (G, Q, from, to);
%!   if isscalar (from)
%!     M = meshdist_distances (G, Q, from);
%!     sources = {};
%!     first = Q(from, :);
%!   else
%!     M = meshdist_distances_from_points (G, Q, from);
%!     sources = {'Sources', from};
%!     first = from(2:4) * Q(G(from(1), :), :);
%!   end
%!   [Xfull, Sfull, statusFull] = meshdist_path (G, Q, M, to, sources{:});
%!   assert ({X, S, status}, {flipud(Xfull), flipud(Sfull), statusFull});
%!   assert (status, 'source');
%!   assert (X(1, :), first, 1e-15);
%!   if isscalar (to)
%!     assert (d, M(to));
%!   else
%!     assert (d, to(2:4)(to(2:4) ~= 0) * M(G(to(1), to(2:4) ~= 0)));
%!   end
%!   assert (! marched.full);
%! end

%!test
%! ## Bad points, bad maps and bad options, each refused with its identifier.
%! [bad, good] = deal (-0.1, [700, 0.2, 0.3, 0.5]);
%! at = good(2:4) * P(F(700, :), :);
%! cases = {
%!   @() meshdist_distances_from_points (F, P, [0, 0.2, 0.3, 0.5]),        'meshdist:badPoints', 'names face 0'
%!   @() meshdist_distances_from_points (F, P, [rows(F) + 1, 1, 0, 0]),    'meshdist:badPoints', 'whole numbers in 1'
%!   @() meshdist_distances_from_points (F, P, [1.5, 1, 0, 0]),            'meshdist:badPoints', 'names face 1.5'
%!   @() meshdist_distances_from_points (F, P, [1, NaN, 0.5, 0.5]),        'meshdist:badPoints', 'not finite'
%!   @() meshdist_distances_from_points (F, P, [1, Inf, 0, 0]),            'meshdist:badPoints', 'not finite'
%!   @() meshdist_distances_from_points (F, P, [1, 0.3, 0.3, 0.3]),        'meshdist:badPoints', 'sum to 0\.89'
%!   @() meshdist_distances_from_points (F, P, [1, 1.1, bad, 0]),          'meshdist:badPoints', 'outside face 1'
%!   @() meshdist_distances_from_points (F, P, [1, 0.5, 0.5]),             'meshdist:badPoints', 'rows \[face b1 b2 b3\]'
%!   @() meshdist_distances_from_points (F, P, []),                        'meshdist:badPoints', 'rows'
%!   @() meshdist_distances_from_points (F, P, {good}),                    'meshdist:badPoints', 'rows'
%!   @() meshdist_distances_from_points (F, P, [700, at + [0 0 1e-3]], 'Coordinates', 'cartesian'), 'meshdist:badPoints', 'away from the plane of face 700'
%!   @() meshdist_distances_from_points (F, P, [700, at + [1 0 0]], 'Coordinates', 'cartesian'),    'meshdist:badPoints', 'outside face 700'
%!   @() meshdist_distances_from_points (F, P, good, 'Coordinates', 'polar'), 'meshdist:badOption', 'Coordinates must be'
%!   @() meshdist_distances_from_points (F, P, good, 'Each', 2),           'meshdist:badOption', 'Each must be'
%!   @() meshdist_distances_from_points (F, P, good, 'Threads', 0),        'meshdist:badThreads', 'Threads must be'
%!   @() meshdist_distances_from_points (F, P, good, 'Each'),              'meshdist:badArgumentCount', 'name-value pairs'
%!   @() meshdist_distances_from_points (F, P),                            'meshdist:badArgumentCount', 'usage'
%!   @() meshdist_path (F, P, D, 0),                                       'meshdist:badPoints', 'from must be a vertex number'
%!   @() meshdist_path (F, P, D, n * n + 1),                               'meshdist:badPoints', 'from must be a vertex number'
%!   @() meshdist_path (F, P, D, [1 2]),                                   'meshdist:badPoints', 'from must be rows'
%!   @() meshdist_path (F, P, D, [good; good]),                            'meshdist:badPoints', 'from must be a vertex number or one'
%!   @() meshdist_path (F, P, D, [1, 0.5, 0.6, 0]),                        'meshdist:badPoints', 'from row 1: the barycentric coordinates sum to 1.1'
%!   @() meshdist_path (F, P, D(1:end - 1), 1),                            'meshdist:badValues', 'D must be one distance map'
%!   @() meshdist_path (F, P, [D, D], 1),                                  'meshdist:badValues', 'D must be one distance map'
%!   @() meshdist_path (F, P, [NaN; D(2:end)], 1),                         'meshdist:badValues', 'no NaN'
%!   @() meshdist_path (F, P, D, 1, 'Sources', [0 1 0 0]),                 'meshdist:badPoints', 'Sources row 1 names face 0'
%!   @() meshdist_path (F, P, D, 1, 'Speed', 1),                           'meshdist:badOption', 'unknown option'
%!   @() meshdist_path (F, P, D),                                          'meshdist:badArgumentCount', 'usage'
%!   @() meshdist_path_between (F, P, 1, [1, 2, 0, 0]),                    'meshdist:badPoints', 'to row 1'
%!   @() meshdist_path_between (F, P, -1, 1),                              'meshdist:badPoints', 'from must be'
%!   @() meshdist_path_between (F, P, 1, 2, 'Sources', good),              'meshdist:badOption', 'only option is Coordinates'
%! };
%! for k = 1:rows (cases)
%!   err = assert_call_fails (cases{k, 1}, cases{k, 2});
%!   assert (! isempty (regexp (err.message, cases{k, 3}, 'once')), sprintf ('case %d: "%s"', k, err.message));
%! end
