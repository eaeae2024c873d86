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
%!  ink(:, round (0.845 * columns (picture)):end) = false;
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
%!   limits = caxis (meshdist_plot (F, [x y z], D, 'Sources', pole, 'Up', 'z', 'View', [0 90]));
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
%! ## The principal view follows the mesh's own axes: an ellipsoid four
%! ## times longer than wide, turned arbitrarily, is drawn lying across.
%! use_expected_toolkit ();
%! [F, x, y, z] = make_icosphere (2);
%! [Q, ~] = qr ([0.3 -0.8 0.5; 0.9 0.1 -0.4; 0.2 0.6 0.7]);
%! P = [4 * x, y, z] * Q';
%! D = meshdist_distances (F, P, 1);
%! picture = draw (F, P, D, 'View', 'principal');
%! [r, c] = surface_box (picture);
%! assert (numel (c) / numel (r) > 2.5);

%!test
%! ## The file's up axis stays up: an ellipsoid three times taller along Y
%! ## is drawn standing, one taller along Z too (Z up), and the same one
%! ## lies when Y is named as up.
%! use_expected_toolkit ();
%! [F, x, y, z] = make_icosphere (2);
%! u = x;
%! cases = {[x, 3 * y, z], {}, true; [x, y, 3 * z], {}, true; [x, y, 3 * z], {'Up', 'y'}, false};
%! for k = 1:rows (cases)
%!   [P, extra, tall] = cases{k, :};
%!   [r, c] = surface_box (draw (F, P, u, 'Levels', [], extra{:}));
%!   assert ((numel (r) > 2 * numel (c)) == tall, sprintf ('case %d: %d rows, %d columns', k, numel (r), numel (c)));
%! end

%!test
%! ## Into the user's axes: two subplot panels both stay, their positions
%! ## untouched; the patch holds the mesh's own vertices (the view is in
%! ## the camera, OpenGL toolkits), and the up axis is the camera's.
%! use_expected_toolkit ();
%! [F, x, y, z] = make_icosphere (2);
%! P = [x, 2 * y, z];
%! D = meshdist_distances (F, P, 1);
%! h = figure ('visible', 'off');
%! unwind_protect
%!   a1 = subplot (1, 2, 1);
%!   outer = get (a1, 'outerposition');
%!   inner = get (a1, 'position');
%!   meshdist_plot (F, P, D, 'Sources', 1);
%!   a2 = subplot (1, 2, 2);
%!   meshdist_plot (F, P, D, 'Sources', 1);
%!   assert (ishghandle (a1) && ishghandle (a2));
%!   ## Only the colour bar takes its room inside the panel, as colorbar does.
%!   now = get (a1, 'position');
%!   assert (all (now(1:2) >= inner(1:2) - 1e-12 & now(1:2) + now(3:4) <= inner(1:2) + inner(3:4) + 1e-12));
%!   now = get (a1, 'outerposition');
%!   assert (all (now(1:2) >= outer(1:2) - 1e-12 & now(1:2) + now(3:4) <= outer(1:2) + outer(3:4) + 1e-12));
%!   assert (numel (findobj (h, 'type', 'patch')), 2);
%!   if ~strcmp (graphics_toolkit (), 'gnuplot')
%!     vertices = get (findobj (a1, 'type', 'patch'), 'vertices');
%!     assert (vertices(1:rows (P), :), P);
%!     assert (get (a1, 'cameraupvector') * [0 1 0]' > 0.9);
%!   end
%! unwind_protect_cleanup
%!   close (h);
%! end_unwind_protect

%!function picture = print_picture (h, file)
%!  print (h, file, '-dpng', '-r96');
%!  [picture, map] = imread (file);
%!  if ~isempty (map)
%!    picture = uint8 (255 * ind2rgb (picture, map));
%!  end
%!endfunction

%!test
%! ## hold on; plot3 of a vertex lands where that vertex is drawn: where
%! ## the star that marks it is, in the same view without the star.
%! use_expected_toolkit ();
%! if strcmp (graphics_toolkit (), 'gnuplot')
%!   return;   # gnuplot draws the mesh turned (no camera up vector)
%! end
%! [F, x, y, z] = make_icosphere (3);
%! P = [x, 2 * y, z];
%! D = meshdist_distances (F, P, 1);
%! i = find (P * [0.3 0.5 0.8]' == max (P * [0.3 0.5 0.8]'), 1);
%! file = [tempname() '.png'];
%! h = figure ('visible', 'off', 'position', [0 0 600 600]);
%! unwind_protect
%!   meshdist_plot (F, P, D, 'Sources', i, 'Levels', [], 'View', [30 20]);
%!   star = magenta (double (print_picture (h, file)) / 255);
%!   clf (h);
%!   meshdist_plot (F, P, D, 'Levels', [], 'View', [30 20]);
%!   hold on;
%!   plot3 (P(i, 1), P(i, 2), P(i, 3), 'o', 'markersize', 10, 'markerfacecolor', [0 1 0], 'markeredgecolor', [0 1 0]);
%!   picture = double (print_picture (h, file)) / 255;
%!   green = picture(:, :, 2) > 0.8 & picture(:, :, 1) < 0.3 & picture(:, :, 3) < 0.3;
%!   [sr, sc] = find (star);
%!   [gr, gc] = find (green);
%!   assert (numel (gr) > 10 && numel (sr) > 10, sprintf ('%d green, %d magenta pixels', numel (gr), numel (sr)));
%!   assert (all (abs ([mean(gr) - mean(sr), mean(gc) - mean(sc)]) < 4));
%! unwind_protect_cleanup
%!   close (h);
%!   delete (file);
%! end_unwind_protect

%!test
%! ## A source the camera cannot see gets no star in front of the surface;
%! ## the title says so. Sphere, sources at opposite poles.
%! use_expected_toolkit ();
%! [F, x, y, z] = make_icosphere (3);
%! [~, top] = max (z);
%! [~, bottom] = min (z);
%! D = meshdist_distance_to_set (F, [x y z], [top bottom]);
%! h = figure ('visible', 'off');
%! unwind_protect
%!   ax = meshdist_plot (F, [x y z], D, 'Sources', [top bottom], 'Up', 'z', 'View', [0 60], 'Title', 'two poles');
%!   stars = findobj (ax, 'marker', 'p');
%!   assert (numel (get (stars, 'xdata')), 1);
%!   heading = get (get (ax, 'title'), 'string');
%!   assert (any (strcmp (heading, '1 of 2 sources on the far side (not marked)')));
%!   assert (any (strcmp (heading, 'two poles')));
%!   ## The star drawn is the visible pole's, straight above it on screen.
%!   assert (get (stars, 'zdata') > max (z));
%! unwind_protect_cleanup
%!   close (h);
%! end_unwind_protect

%!test
%! ## The first source decides the side: a source on the far end of the
%! ## default view gets the camera turned to it, its star drawn.
%! use_expected_toolkit ();
%! [F, x, y, z] = make_icosphere (3);
%! P = [3 * x, y, z];
%! [~, s] = min (P(:, 3));                  # the back (-Z) with Y up
%! D = meshdist_distances (F, P, s);
%! h = figure ('visible', 'off');
%! unwind_protect
%!   ax = meshdist_plot (F, P, D, 'Sources', s);
%!   assert (numel (get (findobj (ax, 'marker', 'p'), 'xdata')), 1);
%!   assert (isempty (get (get (ax, 'title'), 'string')));
%! unwind_protect_cleanup
%!   close (h);
%! end_unwind_protect

%!test
%! ## Inputs are checked before the graphics system sees them.
%! [F, x, y, z] = make_icosphere (1);
%! P = [x y z];
%! u = zeros (numel (x), 1);
%! bad = P;  bad(7, 2) = NaN;
%! cases = {
%!   @() meshdist_plot (F, x, y, z, u(1:5)),                       'meshdist:badValues',        'one real value per vertex'
%!   @() meshdist_plot (zeros (0, 3), P, u),                       'meshdist:badFaces',         'no faces'
%!   @() meshdist_plot (F, bad, u),                                'meshdist:badCoordinates',   'vertex 7'
%!   @() meshdist_plot (F - 1, P, u),                              'meshdist:badFaceIndex',     'face row 1 names a vertex outside'
%!   @() meshdist_plot (F, P, u, 'Colour', 1),                     'meshdist:badOption',        'unknown option "Colour"'
%!   @() meshdist_plot (F, P, u, 'Sources', 0),                    'meshdist:badSources',       'Sources must be 1-based vertex numbers'
%!   @() meshdist_plot (F, P, u, 'View', 'side'),                  'meshdist:badOption',        'View must be'
%!   @() meshdist_plot (F, P, u, 'Up', 'w'),                       'meshdist:badOption',        'Up must be'
%!   @() meshdist_plot (F, P, u, 'Up', [0 0 0]),                   'meshdist:badOption',        'Up must be'
%!   @() meshdist_plot (F, P, u, 'Levels', [1 NaN]),               'meshdist:badOption',        'Levels must be'
%!   @() meshdist_plot (F, P, u, 'Size', [1e9 10]),                'meshdist:badOption',        'Size must be'
%!   @() meshdist_plot (F, P, u, 'Paths', {P(1:3, 1:2)}),         'meshdist:badPaths',         'path 1 must be an N-by-3'
%!   @() meshdist_plot (F, P, u, 'Paths', {P(1:3, :), [0 NaN 0]}), 'meshdist:badPaths',         'path 2 must be'
%!   @() meshdist_plot (F, P, u, 'Paths', 'path'),                'meshdist:badPaths',         'cell array of N-by-3'
%!   @() meshdist_plot (F, P, u, 'Paths', {{P}}),                 'meshdist:badPaths',         'path 1 must be'
%!   @() meshdist_plot (F, P, u, 'File'),                          'meshdist:badArgumentCount', 'name-value pairs'
%!   @() meshdist_plot (F, P),                                     'meshdist:badArgumentCount', 'usage'
%! };
%! figures = get (0, 'children');
%! for k = 1:rows (cases)
%!   err = assert_call_fails (cases{k, 1}, cases{k, 2});
%!   assert (! isempty (strfind (err.message, cases{k, 3})), err.message);
%! end
%! assert (get (0, 'children'), figures);    # no figure made for a bad call

%!test
%! ## Toolkits: gnuplot draws with one warning of the helper's own per
%! ## session; fltk alone is refused for files, naming the way to qt.
%! kits = available_graphics_toolkits ();
%! F = [1 2 3];  P = [0 0 0; 1 0 0; 0 1 0];
%! file = [tempname() '.png'];
%! if any (strcmp (kits, 'gnuplot')) && ~any (strcmp (kits, 'qt'))
%!   graphics_toolkit ('gnuplot');
%!   clear meshdist_plot;
%!   lastwarn ('');
%!   meshdist_plot (F, P, [0 1 1], 'File', file);
%!   [text, id] = lastwarn ();
%!   assert (id, 'meshdist:gnuplotToolkit');
%!   assert (! isempty (strfind (text, 'octave --no-gui')));
%!   lastwarn ('');
%!   meshdist_plot (F, P, [0 1 1], 'File', file);
%!   assert (lastwarn (), '');
%!   delete (file);
%! end
%! if any (strcmp (kits, 'fltk')) && ~any (strcmp (kits, 'qt'))
%!   graphics_toolkit ('fltk');
%!   err = assert_call_fails (@() meshdist_plot (F, P, [0 1 1], 'File', file), 'meshdist:toolkit');
%!   assert (! isempty (strfind (err.message, 'octave --no-gui')));
%!   assert (! exist (file, 'file'));
%! end

%!test
%! ## Isolines come out whole: meshdist_isolines gives neighbouring segments
%! ## the same end point to the bit, and the plot joins them, one closed
%! ## polyline per level around the pole of a sphere.
%! use_expected_toolkit ();
%! [F, x, y, z] = make_icosphere (4);
%! [~, pole] = max (z);
%! D = meshdist_distances (F, [x y z], pole);
%! [X, Y, Z] = meshdist_isolines (F, [x y z], D, [0.5 1]);
%! ends = unique ([X(1:2, :)(:), Y(1:2, :)(:), Z(1:2, :)(:)], 'rows');
%! assert (rows (ends), columns (X));    # every end shared by two segments
%! h = figure ('visible', 'off');
%! unwind_protect
%!   ax = meshdist_plot (F, [x y z], D, 'Levels', [0.5 1]);
%!   line = findobj (ax, 'type', 'line', 'linestyle', '-');
%!   xs = get (line, 'xdata');
%!   assert (nnz (isnan (xs)), 2);
%! unwind_protect_cleanup
%!   close (h);
%! end_unwind_protect

%!test
%! ## Paths are drawn where they are: the line holds the given points (each
%! ## polyline ended by a NaN row), all moved by one small shift towards
%! ## the camera, and in the picture they are red on the surface.
%! use_expected_toolkit ();
%! [F, x, y, z] = make_jittered_grid (9, 0.2, 3);
%! P = [x y z];
%! D = meshdist_distances (F, P, 1);
%! X1 = meshdist_path (F, P, D, numel (x));
%! X2 = meshdist_path (F, P, D, [5, 0.2 0.3 0.5]);
%! assert (rows (X1) > 2 && rows (X2) > 2);
%! h = figure ('visible', 'off');
%! unwind_protect
%!   ax = meshdist_plot (F, P, D, 'Sources', 1, 'Paths', {X1, zeros(0, 3), X2});
%!   line = findobj (ax, 'tag', 'meshdist path');
%!   assert (numel (line), 1);
%!   drawn = [get(line, 'xdata')(:), get(line, 'ydata')(:), get(line, 'zdata')(:)];
%!   assert (isnan (drawn([rows(X1) + 1, end], :)));
%!   assert (rows (drawn), rows (X1) + rows (X2) + 2);
%!   if ~strcmp (graphics_toolkit (), 'gnuplot')
%!     shift = drawn(~isnan (drawn(:, 1)), :) - [X1; X2];
%!     assert (max (abs (shift - shift(1, :)), [], 1) < 1e-12);
%!     towards = get (ax, 'cameraposition') - get (ax, 'cameratarget');
%!     assert (abs (shift(1, :) * towards' / norm (towards) - norm (shift(1, :))) < 1e-12);
%!     assert (norm (shift(1, :)) > 0 && norm (shift(1, :)) < 0.01 * max (range (P)));
%!   end
%! unwind_protect_cleanup
%!   close (h);
%! end_unwind_protect
%! picture = draw (F, P, D, 'Paths', {X1});
%! red = picture(:, :, 1) > 0.8 & picture(:, :, 2) < 0.3 & picture(:, :, 3) < 0.3;
%! assert (nnz (red) > 100);
