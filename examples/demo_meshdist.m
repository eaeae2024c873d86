function demo_meshdist (files, outdir)
  % demo_meshdist (files, outdir)
  %
  % Distance maps with meshdist on a unit sphere and a jittered planar grid
  % (both with exact distances to compare with), on the sample mesh
  % data/bumpy_torus.off and on every OFF/OBJ file named in the cell array
  % `files`. Prints the error against the exact distance and the time per
  % map, and writes one PNG picture per mesh to `outdir`.
  if nargin < 1
    files = {};
  end
  if nargin < 2
    outdir = pwd ();
  end
  if ischar (files)
    files = {files};
  end
  if ~exist (outdir, 'dir')
    mkdir (outdir);
  end
  use_offscreen_graphics ();

  fprintf ('\nmeshdist: geodesic distance maps by fast marching\n');
  fprintf ('error: marched minus exact distance, largest and mean size over all vertices and sources\n');
  fprintf ('%-34s %9s %9s %9s %9s %11s %11s\n', 'mesh', 'vertices', 'faces', 'init ms', 'ms/map', ...
          'max error', 'mean error');

  % Unit sphere: the exact distance is the great-circle angle.
  [F, x, y, z] = make_icosphere (6);
  sources = [1 7 12 1000 5000 20000 30000 40000];
  exact = @(s) acos (min (1, max (-1, [x y z] * [x(s); y(s); z(s)])));
  D = run_case ('unit sphere (icosphere, 6 splits)', F, x, y, z, sources, exact);
  [F, x, y, z] = make_icosphere (4);   % a coarser copy draws more clearly
  D = meshdist_distances (F, x, y, z, 1);
  draw_map (F, x, y, z, D, 1, 'Unit sphere: distance from the marked source', ...
            fullfile (outdir, 'meshdist_sphere.png'), 'sphere');

  % Jittered grid on the unit square: the exact distance is Euclidean.
  n = 201;
  [F, x, y, z] = make_jittered_grid (n, 0.3, 7);
  centre = 1 + (n - 1) / 2 * (1 + n);
  sources = [centre, 1, n * n, 1 + 37 + n * 120];
  exact = @(s) hypot (x - x(s), y - y(s));
  D = run_case (sprintf ('jittered grid %dx%d (planar)', n, n), F, x, y, z, sources, exact);
  [F, x, y, z] = make_jittered_grid (41, 0.3, 7);
  source = 1 + 20 * 42;
  D = meshdist_distances (F, x, y, z, source);
  draw_map (F, x, y, z, D, source, 'Jittered planar grid: distance from the marked source', ...
            fullfile (outdir, 'meshdist_grid.png'), 'plane');

  % Mesh files: no exact distance, but a geodesic is never shorter than the
  % straight line, which the table checks instead.
  sample = fullfile (fileparts (mfilename ('fullpath')), 'data', 'bumpy_torus.off');
  files = [{sample}, files(:)'];
  for k = 1:numel (files)
    file = files{k};
    try
      [F, x, y, z] = meshdist_read_mesh (file);
    catch err
      fprintf ('%s: skipped: %s\n', file, err.message);
      continue;
    end
    [~, name, extension] = fileparts (file);
    source = 1;
    straight = @(s) hypot (hypot (x - x(s), y - y(s)), z - z(s));
    D = run_case ([name extension], F, x, y, z, source, straight, true);
    picture = fullfile (outdir, sprintf ('meshdist_%s.png', regexprep (name, '[^\w-]', '_')));
    draw_map (F, x, y, z, D, source, sprintf ('%s: distance from vertex %d, marked', [name extension], source), ...
              picture, 'solid');
  end
  fprintf ('\nPictures written to %s\n', outdir);
end

function D = run_case (label, F, x, y, z, sources, reference, is_lower_bound)
  % Builds the mesh, times one march per source, compares with the
  % reference distance, and releases the mesh.
  if nargin < 8
    is_lower_bound = false;
  end
  started = tic ();
  handle = meshdist ('init', int32 (F - 1), x, y, z);
  init_ms = 1000 * toc (started);
  releaser = onCleanup (@() meshdist ('deinit', handle));
  started = tic ();
  D = meshdist ('march', handle, sources);
  map_ms = 1000 * toc (started) / numel (sources);

  reached = D < 9999999;
  if is_lower_bound
    below = 0;
    for k = 1:numel (sources)
      straight = reference (sources(k));
      below = max (below, max (straight(reached(:, k)) - D(reached(:, k), k)));
    end
    fprintf ('%-34s %9d %9d %9.1f %9.2f %23s\n', label, numel (x), size (F, 1), init_ms, map_ms, ...
            lower_bound_text (below));
    unreached = sum (~reached(:, 1));
    if unreached > 0
      fprintf ('%34s %d vertices not reached from vertex %d (another component)\n', '', unreached, sources(1));
    end
  else
    worst = 0;
    total = 0;
    for k = 1:numel (sources)
      e = abs (D(:, k) - reference (sources(k)));
      worst = max (worst, max (e));
      total = total + sum (e);
    end
    fprintf ('%-34s %9d %9d %9.1f %9.2f %11.2e %11.2e\n', label, numel (x), size (F, 1), init_ms, ...
            map_ms, worst, total / numel (D));
  end
  D = D(:, 1);
end

function use_offscreen_graphics ()
  % Octave without a display draws through gnuplot; other hosts keep their own.
  if exist ('OCTAVE_VERSION', 'builtin') && any (strcmp (available_graphics_toolkits (), 'gnuplot'))
    warning ('off', 'Octave:gnuplot-graphics');
    graphics_toolkit ('gnuplot');
  end
end

function draw_map (F, x, y, z, D, source, heading, file, kind)
  % The distance map as colour on the surface, isolines at round distances,
  % the source marked, and a colour bar. Drawing takes time in proportion
  % to the faces, so a big mesh is drawn from a coarser copy.
  s = [x(source), y(source), z(source)];
  if size (F, 1) > PICTURE_FACES
    [F, x, y, z, D] = coarser_copy (F, x, y, z, D, PICTURE_FACES);
    heading = sprintf ('%s; drawn with %d faces', heading, size (F, 1));
  end
  reached = D < 9999999;
  top = max (D(reached));
  levels = nice_levels (top);
  h = figure ('visible', 'off', 'position', [0 0 900 720]);
  closer = onCleanup (@() close (h));
  % Faces the front never reached (another component) are drawn grey.
  reached_face = all (reached(F), 2);
  if size (F, 1) == 1
    reached_face = all (reached(F));
  end
  trisurf (F(reached_face, :), x, y, z, D, 'FaceColor', 'interp', 'EdgeColor', 'none');
  hold on;
  if ~all (reached_face)
    trisurf (F(~reached_face, :), x, y, z, 'FaceColor', [0.75 0.75 0.75], 'EdgeColor', 'none');
    heading = [heading '; grey: not reached'];
  end
  [X, Y, Z] = meshdist_isolines (F, x, y, z, D, levels);
  if strcmp (kind, 'plane')
    view (2);
    towards_viewer = [0 0 1];
  else
    % Look at the source from a little aside and above.
    d = s - [mean(x), mean(y), mean(z)];
    az = atan2 (d(1), -d(2)) * 180 / pi + 30;
    el = 30;
    if strcmp (kind, 'sphere')
      el = asin (d(3) / norm (d)) * 180 / pi + 20;
    end
    view (az, el);
    towards_viewer = [sind(az) * cosd(el), -cosd(az) * cosd(el), sind(el)];
  end
  % Lines and marker move a little towards the viewer so that the surface
  % they lie on does not hide them.
  size_of_mesh = max ([max(x) - min(x), max(y) - min(y), max(z) - min(z)]);
  lift = 0.005 * size_of_mesh * towards_viewer;
  plot3 (X(:) + lift(1), Y(:) + lift(2), Z(:) + lift(3), 'k-', 'linewidth', 1.5);
  star = s + 4 * lift;
  plot3 (star(1), star(2), star(3), 'p', 'markersize', 18, 'markeredgecolor', 'w', 'markerfacecolor', 'm');
  hold off;
  axis equal;
  axis off;
  colormap (jet (256));
  caxis ([0 top]);
  bar = colorbar ();
  ylabel (bar, 'geodesic distance');
  % One line only: the gnuplot toolkit cannot pass a line break in a title.
  title (sprintf ('%s; isolines every %g', heading, levels(1)), 'fontsize', 14, 'interpreter', 'none');
  % Give the surface most of the picture; the colour bar takes the right edge.
  set (gca (), 'position', [0.0 0.03 0.84 0.88]);
  set (bar, 'position', [0.86 0.15 0.035 0.7]);
  print (h, file, '-dpng', '-r100');
end

function n = PICTURE_FACES ()
  n = 12000;
end

function [F, x, y, z, D] = coarser_copy (F, x, y, z, D, most_faces)
  % A copy for drawing only: vertices that fall into one cell of a grid
  % become one vertex at their mean position with their mean distance
  % (far if none of them was reached); faces that collapse are dropped.
  % The grid gets coarser until the copy has at most `most_faces` faces.
  P = [x(:) y(:) z(:)];
  low = min (P, [], 1);
  extent = max (max (P, [], 1) - low);
  reached = D(:) < 9999999;
  cells = 256;
  while true
    key = floor ((P - low) / extent * (cells - 0.5));
    [~, ~, cluster] = unique (key * [1; cells; cells ^ 2]);
    G = cluster(F);
    if size (F, 1) == 1
      G = G(:)';
    end
    G = G(G(:, 1) ~= G(:, 2) & G(:, 2) ~= G(:, 3) & G(:, 3) ~= G(:, 1), :);
    if size (G, 1) <= most_faces || cells <= 8
      break;
    end
    cells = floor (cells / 1.25);
  end
  members = accumarray (cluster, 1);
  x = accumarray (cluster, P(:, 1)) ./ members;
  y = accumarray (cluster, P(:, 2)) ./ members;
  z = accumarray (cluster, P(:, 3)) ./ members;
  hits = accumarray (cluster, reached);
  D = accumarray (cluster, D(:) .* reached) ./ max (hits, 1);
  D(hits == 0) = 9999999;
  F = G;
end

function levels = nice_levels (top)
  % Round isoline distances, at most about sixteen below `top`.
  raw = top / 16;
  magnitude = 10 ^ floor (log10 (raw));
  steps = [1 2 2.5 5 10] * magnitude;
  step = steps(find (steps >= raw, 1));
  levels = step:step:top;
end

function text = lower_bound_text (below)
  % A geodesic can never be shorter than the straight line between its ends.
  if below <= 0
    text = 'never below straight line';
  else
    text = sprintf ('below straight line by %.2g', below);
  end
end
