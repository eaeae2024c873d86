## Distance maps against exact distances on generated meshes: the unit
## sphere (great-circle distance) and a jittered planar grid (Euclidean
## distance on a convex domain). Fast marching is first-order accurate:
## the error must be small and must shrink as the mesh is refined.

%!function [worst, average, lowest] = sphere_errors (subdivisions)
%!  [F, x, y, z] = make_icosphere (subdivisions);
%!  sources = [1 7 100];
%!  h = meshdist ('init', int32 (F - 1), x, y, z);
%!  D = meshdist ('march', h, sources);
%!  meshdist ('deinit', h);
%!  exact = acos (min (1, max (-1, [x y z] * [x(sources) y(sources) z(sources)]')));
%!  e = D - exact;
%!  worst = max (abs (e(:)));
%!  average = mean (abs (e(:)));
%!  lowest = min (e(:));
%!endfunction

%!function [worst, average, lowest] = grid_errors (n)
%!  [F, x, y, z] = make_jittered_grid (n, 0.3, 5);
%!  centre = 1 + (n - 1) / 2 * (1 + n);
%!  h = meshdist ('init', int32 (F - 1), x, y, z);
%!  D = meshdist ('march', h, [centre 1]);
%!  meshdist ('deinit', h);
%!  e = D - [hypot(x - x(centre), y - y(centre)), hypot(x - x(1), y - y(1))];
%!  worst = max (abs (e(:)));
%!  average = mean (abs (e(:)));
%!  lowest = min (e(:));
%!endfunction

%!test
%! ## Sphere: 642, 2562 and 10242 vertices.
%! [w3, a3] = sphere_errors (3);
%! [w4, a4] = sphere_errors (4);
%! [w5, a5, low5] = sphere_errors (5);
%! assert ([w3 w4 w5] < [0.06 0.04 0.027]);
%! assert (a4 < 0.8 * a3 && a5 < 0.8 * a4, sprintf ('mean errors %g %g %g', a3, a4, a5));
%! assert (low5 > -0.01);

%!test
%! ## Plane: a geodesic is never shorter than the straight line, and the
%! ## error shrinks with the spacing.
%! [w1, a1, low1] = grid_errors (41);
%! [w2, a2, low2] = grid_errors (81);
%! [w3, a3, low3] = grid_errors (161);
%! assert ([w1 w2 w3] < [0.02 0.008 0.005]);
%! assert (a2 < 0.8 * a1 && a3 < 0.8 * a2, sprintf ('mean errors %g %g %g', a1, a2, a3));
%! assert (min ([low1 low2 low3]) > -1e-12);

%!test
%! ## On a regular grid a front from a whole side is a plane wave: every
%! ## vertex gets its distance to that side, up to rounding.
%! n = 21;
%! [F, x, y, z] = make_jittered_grid (n, 0, 1);
%! h = meshdist ('init', int32 (F - 1), x, y, z);
%! start = 9999999 * ones (n * n, 1);
%! start(x == 0) = 0;
%! D = meshdist ('march', h, start);
%! meshdist ('deinit', h);
%! assert (D, x, 1e-12);

%!test
%! ## The neighbours of a source get exactly their edge length.
%! [F, x, y, z] = make_icosphere (3);
%! D = meshdist_distances (F, x, y, z, 1);
%! around = unique (F(any (F == 1, 2), :));
%! around(around == 1) = [];
%! edge = sqrt ((x(around) - x(1)) .^ 2 + (y(around) - y(1)) .^ 2 + (z(around) - z(1)) .^ 2);
%! assert (D(around), edge, 1e-15);
