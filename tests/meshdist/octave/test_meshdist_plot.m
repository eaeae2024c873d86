## meshdist_plot on small meshes, read back from the PNG it writes. The
## suite runs this file twice: in octave-cli (the gnuplot toolkit) and on a
## virtual display (the qt toolkit, as the demonstration draws); the
## environment variable MESHDIST_TEST_TOOLKIT names the one expected, so a
## missing toolkit fails here rather than on a user's machine.

%!function use_expected_toolkit ()
%!  kit = getenv ('MESHDIST_TEST_TOOLKIT');
%!  if isempty (kit)
%!    kit = 'gnuplot';
%!  end
%!  assert (any (strcmp (available_graphics_toolkits (), kit)), sprintf ('no %s toolkit', kit));
%!  warning ('off', 'Octave:gnuplot-graphics');
%!  graphics_toolkit (kit);
%!endfunction

%!function [picture, ax] = draw (varargin)
%!  ## The picture as doubles in 0 ... 1, and what meshdist_plot returned.
%!  file = [tempname() '.png'];
%!  ax = meshdist_plot (varargin{:}, 'File', file);
%!  picture = double (imread (file)) / 255;
%!  delete (file);
%!endfunction

%!function [rows, cols] = surface_box (picture)
%!  ## Rows and columns of the non-white pixels left of the colour bar.
%!  ink = any (picture < 0.97, 3);
%!  ink(:, round (0.84 * columns (picture)):end) = false;
%!  rows = find (any (ink, 2));
%!  cols = find (any (ink, 1));
%!endfunction

%!function mask = magenta (picture)
%!  mask = picture(:, :, 1) > 0.75 & picture(:, :, 2) < 0.35 & picture(:, :, 3) > 0.35;
%!endfunction

%!test
%! ## A square of two triangles seen from above, distance 0 at its lower
%! ## left corner and sqrt(2) at the upper right: the colours follow the
%! ## values across the faces (dark at 0, yellow at the top), not one mean
%! ## colour per face, which would be green at both corners.
%! use_expected_toolkit ();
%! F = [1 2 4; 1 4 3];
%! P = [0 0 0; 1 0 0; 0 1 0; 1 1 0];
%! u = [0; 1; 1; sqrt(2)];
%! picture = draw (F, P, u, 'Levels', []);
%! [r, c] = surface_box (picture);
%! inset = max (3, round (0.03 * numel (c)));
%! low = squeeze (picture(r(end) - inset, c(1) + inset, :))';
%! high = squeeze (picture(r(1) + inset, c(end) - inset, :))';
%! assert (low(2) < 0.25 && low(3) > low(1), sprintf ('lower left is [%g %g %g]', low));
%! assert (high(1) > 0.6 && high(2) > 0.6 && high(3) < 0.35, sprintf ('upper right is [%g %g %g]', high));
%! ## Half way along the diagonal the value is half the largest: teal, not
%! ## the brown that mixing the corner colours would give.
%! middle = squeeze (picture(round (mean (r([1 end]))), round (mean (c([1 end]))), :))';
%! assert (middle(3) > middle(1) + 0.2 && middle(2) > 0.35, sprintf ('the middle is [%g %g %g]', middle));
%! ## The surface fills the axes: a square picture of itself.
%! assert (abs (numel (r) / numel (c) - 1) < 0.1);

%!test
%! ## The star at a source on the outline is drawn whole, not clipped.
%! use_expected_toolkit ();
%! [F, x, y, z] = make_jittered_grid (9, 0.2, 3);
%! D = meshdist_distances (F, [x y z], 1);
%! picture = draw (F, [x y z], D, 'Sources', 1);
%! star = magenta (picture);
%! [sr, sc] = find (star);
%! assert (numel (sr) > 40);
%! assert (min (sr) > 1 && max (sr) < rows (picture) && min (sc) > 1 && max (sc) < columns (picture));
%! ## Marked where the source is: at the lower left of the surface.
%! picture(repmat (star, [1 1 3])) = 1;
%! [r, c] = surface_box (picture);
%! assert (mean (sc) < c(1) + 0.15 * numel (c) && mean (sr) > r(end) - 0.15 * numel (r));

%!test
%! ## Two components: the one the front never reaches is grey.
%! use_expected_toolkit ();
%! F = [1 2 3; 4 5 6];
%! P = [0 0 0; 1 0 0; 0 1 0; 2 0 0; 3 0 0; 2 1 0];
%! D = meshdist_distances (F, P, 1);
%! assert (D(4:6), 9999999 * ones (3, 1));
%! picture = draw (F, P, D);
%! grey = max (picture, [], 3) - min (picture, [], 3) < 0.03 & picture(:, :, 1) > 0.3 & picture(:, :, 1) < 0.8;
%! assert (nnz (grey) > 2000);

%!test
%! ## A closed surface: the colour bar covers the values on the side seen,
%! ## not the far side; a flat one: all values.
%! use_expected_toolkit ();
%! ## The unit sphere seen from straight above its north pole, the source:
%! ## the near half reaches a quarter circle, the whole map half of one.
%! [F, x, y, z] = make_icosphere (3);
%! [~, pole] = max (z);
%! D = meshdist_distances (F, [x y z], pole);
%! h = figure ('visible', 'off');
%! unwind_protect
%!   limits = caxis (meshdist_plot (F, [x y z], D, 'Sources', pole, 'View', [0 0]));
%!   assert (limits(1), 0);
%!   assert (abs (limits(2) - pi / 2) < 0.1 && max (D) > 3);
%!   [F, x, y, z] = make_jittered_grid (9, 0.2, 3);
%!   D = meshdist_distances (F, [x y z], 5);
%!   clf (h);
%!   assert (caxis (meshdist_plot (F, x, y, z, D)), [0 max(D)]);
%! unwind_protect_cleanup
%!   close (h);
%! end_unwind_protect

%!test
%! ## The camera follows the mesh's own axes: an ellipsoid four times longer
%! ## than wide, turned arbitrarily, is drawn lying across the picture.
%! use_expected_toolkit ();
%! [F, x, y, z] = make_icosphere (2);
%! [Q, ~] = qr ([0.3 -0.8 0.5; 0.9 0.1 -0.4; 0.2 0.6 0.7]);
%! P = [4 * x, y, z] * Q';
%! D = meshdist_distances (F, P, 1);
%! picture = draw (F, P, D);
%! [r, c] = surface_box (picture);
%! assert (numel (c) / numel (r) > 2.5);

%!test
%! [F, x, y, z] = make_icosphere (1);
%! u = zeros (numel (x), 1);
%! fail ('meshdist_plot (F, x, y, z, u(1:5))', 'one real value per vertex');
%! fail ('meshdist_plot (F, [x y z], u, ''Colour'', 1)', 'unknown option "Colour"');
%! fail ('meshdist_plot (F, [x y z], u, ''Sources'', 0)', 'Sources must be 1-based vertex numbers');
%! fail ('meshdist_plot (F, [x y z], u, ''View'', ''side'')', 'View must be');
%! fail ('meshdist_plot (F, [x y z], u, ''File'')', 'name-value pairs');
%! fail ('meshdist_plot (F - 1, [x y z], u)', 'face row 1 names a vertex outside');
%! try
%!   meshdist_plot (F, [x y z], u(1:5));
%! catch err
%!   assert (err.identifier, 'meshdist:badValues');
%! end
