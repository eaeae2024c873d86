function failures = demo_meshdist (files, outdir)
  % Geodesic distance maps with meshdist, compared with exact distances.
  %
  % failures = demo_meshdist (files, outdir)
  %
  % Distance maps with meshdist on a unit sphere and a jittered planar grid
  % (both with exact distances to compare with), on the sample mesh
  % data/bumpy_torus.off and on every OFF, OBJ, PLY or STL file named in the cell array
  % `files`. Prints the error against the exact distance and the time per
  % map, and writes one PNG picture per mesh to `outdir`. A step that fails
  % (a file that cannot be read, a picture that cannot be written) is
  % reported and counted in `failures`; the other steps still run.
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
  failures = 0;

  fprintf ('\nmeshdist: geodesic distance maps by fast marching\n');
  fprintf ('error: marched minus exact distance, largest and mean size over all vertices and sources;\n');
  fprintf ('mesh files have no exact distance ("-"): their check is that none falls below the straight line\n');
  fprintf ('%-34s %9s %9s %9s %9s %11s %11s  %s\n', 'mesh', 'vertices', 'faces', 'init ms', 'ms/map', ...
          'max error', 'mean error', 'check');

  % Unit sphere: the exact distance is the great-circle angle.
  [F, x, y, z] = make_icosphere (6);
  sources = [1 7 12 1000 5000 20000 30000 40000];
  exact = @(s) acos (min (1, max (-1, [x y z] * [x(s); y(s); z(s)])));
  run_case ('unit sphere (icosphere, 6 splits)', F, x, y, z, sources, exact);
  [F, x, y, z] = make_icosphere (4);   % a coarser copy draws more clearly
  D = meshdist_distances (F, x, y, z, 1);
  failures = failures + picture (F, [x y z], D, 1, 'Unit sphere: geodesic distance from the star', ...
                                 fullfile (outdir, 'meshdist_sphere.png'));

  % Jittered grid on the unit square: the exact distance is Euclidean.
  n = 201;
  [F, x, y, z] = make_jittered_grid (n, 0.3, 7);
  centre = 1 + (n - 1) / 2 * (1 + n);
  sources = [centre, 1, n * n, 1 + 37 + n * 120];
  exact = @(s) hypot (x - x(s), y - y(s));
  run_case (sprintf ('jittered grid %dx%d (planar)', n, n), F, x, y, z, sources, exact);
  [F, x, y, z] = make_jittered_grid (41, 0.3, 7);
  source = 1 + 20 * 42;
  D = meshdist_distances (F, x, y, z, source);
  failures = failures + picture (F, [x y z], D, source, 'Jittered planar grid: distance from the star', ...
                                 fullfile (outdir, 'meshdist_grid.png'));

  % Mesh files: no exact distance, but a geodesic is never shorter than the
  % straight line, which the table checks instead. A file named twice is
  % run once; a picture is named after the file's name and format
  % (meshdist_bunny_ply.png, meshdist_bunny_stl.png), and files of one name
  % and format in different folders get pictures of their own (..._2.png).
  sample = fullfile (fileparts (mfilename ('fullpath')), 'data', 'bumpy_torus.off');
  files = [{sample}, files(:)'];
  seen = {};
  taken = {'sphere', 'grid'};
  for k = 1:numel (files)
    file = files{k};
    [canonical, status] = canonicalize_file_name (file);
    if status ~= 0
      canonical = file;
    end
    if any (strcmp (seen, canonical))
      fprintf ('%s: named twice; run once\n', file);
      continue;
    end
    seen{end+1} = canonical;
    try
      [F, x, y, z] = meshdist_read_mesh (file);
    catch err
      fprintf ('%s: failed: %s\n', file, err.message);
      failures = failures + 1;
      continue;
    end
    [~, name, extension] = fileparts (file);
    base = regexprep (strjoin ({name, lower(extension(2:end))}, '_'), '_$|[^\w-]', '_');
    stem = base;
    for copy = 2:numel (files) + 2
      if ~any (strcmp (taken, stem))
        break;
      end
      stem = sprintf ('%s_%d', base, copy);
    end
    taken{end+1} = stem;
    source = 1;
    try
      straight = @(s) hypot (hypot (x - x(s), y - y(s)), z - z(s));
      D = run_case ([name extension], F, x, y, z, source, straight, true);
    catch err
      fprintf ('%s: failed: %s\n', file, err.message);
      failures = failures + 1;
      continue;
    end
    failures = failures + picture (F, [x y z], D, source, ...
                                   sprintf ('%s: geodesic distance from vertex %d (star)', [name extension], source), ...
                                   fullfile (outdir, sprintf ('meshdist_%s.png', stem)));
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
    fprintf ('%-34s %9d %9d %9.1f %9.2f %11s %11s  %s\n', label, numel (x), size (F, 1), init_ms, map_ms, ...
            '-', '-', lower_bound_text (below, max (D(reached))));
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
  % Pictures are drawn with the OpenGL toolkit where a display (a virtual
  % one will do) is present, and through gnuplot otherwise.
  if ~exist ('OCTAVE_VERSION', 'builtin')
    return;
  end
  kits = available_graphics_toolkits ();
  if any (strcmp (kits, 'qt')) && ~isempty (getenv ('DISPLAY'))
    graphics_toolkit ('qt');
  elseif any (strcmp (kits, 'gnuplot'))
    warning ('off', 'Octave:gnuplot-graphics');
    graphics_toolkit ('gnuplot');
  end
end

function failed = picture (F, P, D, source, heading, file)
  % One picture through meshdist_plot; a failure is reported, not raised.
  % The gnuplot toolkit draws about two thousand faces a second, so there
  % a big mesh is drawn from a coarser copy.
  failed = 0;
  try
    if strcmp (graphics_toolkit (), 'gnuplot') && size (F, 1) > PICTURE_FACES
      [F, x, y, z, D, cluster] = coarser_copy (F, P(:, 1), P(:, 2), P(:, 3), D, PICTURE_FACES);
      P = [x y z];
      heading = sprintf ('%s; drawn with %d faces', heading, size (F, 1));
      source = cluster(source);
    end
    meshdist_plot (F, P, D, 'Sources', source, 'Title', heading, 'Label', 'geodesic distance', 'File', file);
  catch err
    fprintf ('%s: picture not written: %s\n', file, err.message);
    failed = 1;
  end
end

function n = PICTURE_FACES ()
  n = 12000;
end

function [F, x, y, z, D, cluster] = coarser_copy (F, x, y, z, D, most_faces)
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

function text = lower_bound_text (below, longest)
  % A geodesic can never be shorter than the straight line between its ends;
  % a difference within rounding of the longest distance is no violation.
  if below <= 0
    text = 'passed: never below the straight line';
  elseif below <= 64 * eps (longest)
    text = 'passed: never below the straight line (to rounding)';
  else
    text = sprintf ('FAILED: below the straight line by %.2g', below);
  end
end
