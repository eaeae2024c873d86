function ax = meshdist_plot (F, varargin)
  % Draws a geodesic distance map (or any per-vertex value) on a triangle mesh.
  %
  %   meshdist_plot (F, x, y, z, u)
  %   meshdist_plot (F, P, u)
  %   meshdist_plot (..., name, value, ...)
  %   ax = meshdist_plot (...)
  %
  % F is the 1-based face matrix (F-by-3), the vertices are x, y, z or the
  % rows of a V-by-3 matrix P, and u holds one value per vertex (a distance
  % map from meshdist, for instance). Values of 9999999 or more and values
  % that are not finite mean "never reached" and are drawn grey.
  %
  % The colours follow the values at the vertices and vary linearly across
  % every face (perceptually uniform colour map, viridis), shaded by a light
  % at the camera so that the 3-D shape reads. The camera looks along the
  % mesh's own principal axes (largest extent across, second largest up; a
  % flat mesh is seen from straight above), from the side of the first
  % source, and the surface fills the axes. Isolines are drawn at round
  % values, sources are marked with stars that are never clipped, and the
  % colour bar covers the values drawn.
  %
  % Options (name-value pairs):
  %   'Sources'  1-based vertex numbers to mark (default: none)
  %   'Levels'   isoline values (default: about twelve round values; [] for none)
  %   'File'     write the picture to this .png file from an invisible
  %              figure, which is closed again (default: draw into the
  %              current axes)
  %   'Size'     [width height] of the picture in pixels (default: 900
  %              wide, as high as the surface's outline needs)
  %   'Title'    title text (default: none)
  %   'Label'    colour bar label (default 'distance')
  %   'View'     'principal' (default), 'top' (along the smallest axis), or
  %              [azimuth elevation] in degrees in the principal frame
  %
  % The OpenGL toolkit (qt, fltk) interpolates the colours itself. The
  % gnuplot toolkit fills each face with one colour, so for it every face is
  % split into smaller ones that carry the interpolated colours; its PNG
  % files are written with the pngcairo terminal (no Ghostscript needed).
  % Without a display, run the host under a virtual one, for instance
  % "xvfb-run -a octave --no-gui", and use graphics_toolkit ('qt').
  %
  % Errors: meshdist:badArgumentCount, meshdist:badFaces,
  % meshdist:badFaceIndex, meshdist:badCoordinates, meshdist:badValues,
  % meshdist:badOption, meshdist:badSources.
  %
  % Example:
  %   [F, x, y, z] = meshdist_read_mesh (meshdist_sample_mesh ());
  %   P = [x y z];
  %   D = meshdist_distances (F, P, 1);
  %   meshdist_plot (F, P, D, 'Sources', 1, 'File', 'torus.png');
  %
  % See also meshdist_distances, meshdist_isolines.
  if nargin < 3
    error ('meshdist:badArgumentCount', 'usage: meshdist_plot (F, x, y, z, u, ...) or (F, P, u, ...)');
  end
  caller = 'meshdist_plot';
  [F, x, y, z, rest] = mesh_arguments (caller, [{F}, varargin]);
  if isempty (rest)
    error ('meshdist:badArgumentCount', 'usage: meshdist_plot (F, x, y, z, u, ...) or (F, P, u, ...)');
  end
  V = numel (x);
  u = rest{1};
  if ~(isnumeric (u) && isreal (u) && numel (u) == V)
    error ('meshdist:badValues', '%s: u must hold one real value per vertex (%d)', caller, V);
  end
  u = double (u(:));
  opts = plot_options (caller, rest(2:end), V);

  P = [x, y, z];
  reached = isfinite (u) & u < 9999999;
  [Q, flat] = principal_frame (P, F, opts.sources);
  if ischar (opts.view)
    if strcmp (opts.view, 'top') || flat
      az = 0;  el = 0;
    else
      az = 28;  el = 20;
    end
  else
    az = opts.view(1);  el = opts.view(2);
  end
  % Screen coordinates: X to the right, Y up, Z towards the viewer, who
  % looks down the Z axis. The first principal axis goes across, the
  % second up, the third towards the viewer; then the mesh turns by az
  % about the vertical and tips its top towards the viewer by el. Drawn in
  % these coordinates from straight ahead, the axes box is the surface's
  % own outline.
  S = Q;
  S = S * [cosd(az), 0, -sind(az); 0, 1, 0; sind(az), 0, cosd(az)]';
  S = S * [1, 0, 0; 0, cosd(el), -sind(el); 0, sind(el), cosd(el)]';
  towards_viewer = [0 0 1];

  % The colour range: the values on the side that faces the viewer.
  normals = vertex_normals (F, S);
  facing = front_side (F, S, normals);
  seen = reached & facing;
  if ~any (seen)
    seen = reached;
  end
  lo = 0;  hi = 1;
  if any (seen)
    lo = min (u(seen));
    hi = max (u(seen));
    if hi <= lo
      hi = lo + max (1, abs (lo)) * eps (1) * 16;
    end
  end

  % Colours at the vertices, shaded by a light above and left of the camera.
  if exist ('viridis', 'file') || exist ('viridis', 'builtin')
    map = viridis (256);
  else
    map = parula (256);   % MATLAB's own perceptually uniform map
  end
  t = min (1, max (0, (u - lo) / (hi - lo)));
  t(~reached) = 0;
  light_from = [-0.4, 0.5, 1];
  light_from = light_from / norm (light_from);
  shade = 0.4 + 0.6 * abs (normals * light_from');

  % Faces with a corner never reached are grey as a whole: their corners
  % get grey copies. (Copies only of the corners used: the qt toolkit
  % mixes up the colours of unused vertices at the same place.)
  grey = ~all (reshape (reached(F), [], 3), 2);
  [copied, ~, at] = unique (F(grey, :));
  faces = [F(~grey, :); V + reshape(at, [], 3)];
  points = [S; S(copied, :)];
  marks = [t, shade, zeros(V, 1); zeros(numel (copied), 1), shade(copied), ones(numel (copied), 1)];

  if ~isempty (opts.file)
    in_gnuplot = exist ('OCTAVE_VERSION', 'builtin') && strcmp (graphics_toolkit (), 'gnuplot');
    if in_gnuplot && all (cellfun (@isempty, {getenv('LC_ALL'), getenv('LC_CTYPE'), getenv('LANG')}))
      % gnuplot without a locale warns "iconv failed to convert degree
      % sign" on every picture; its process starts with this figure.
      setenv ('LC_ALL', 'C.UTF-8');
      locale = onCleanup (@() unsetenv ('LC_ALL'));
    end
    pixels = picture_size (opts, S);
    % The printed size in pixels, whatever the screen: gnuplot's terminal
    % counts 72 pixels to the inch, the OpenGL toolkits the resolution asked.
    dpi = 96;
    if in_gnuplot
      dpi = 72;
    end
    fig = figure ('visible', 'off', 'position', [0 0 pixels], 'paperunits', 'inches', ...
                  'paperposition', [0 0 pixels / dpi], 'paperpositionmode', 'manual');
    closer = onCleanup (@() close (fig));
    ax = axes ('parent', fig);
  else
    ax = newplot ();
    fig = ancestor (ax, 'figure');
  end
  % A toolkit draws a face with the colours at its corners mixed, or
  % (gnuplot) with one colour: across a big face neither follows the value.
  % So faces are split into smaller ones whose corners carry the value
  % interpolated linearly, and every corner gets the colour of its value.
  gnuplot = exist ('OCTAVE_VERSION', 'builtin') && strcmp (get (fig, '__graphics_toolkit__'), 'gnuplot');
  if gnuplot
    [faces, points, marks] = split_faces (faces, points, marks, 16000);
  else
    [faces, points, marks] = split_faces (faces, points, marks, 120000);
  end
  vertex_colours = interp1 (linspace (0, 1, 256)', map, marks(:, 1)) .* marks(:, 2);
  grey_corner = marks(:, 3) > 0.5;
  vertex_colours(grey_corner, :) = 0.72 * repmat (marks(grey_corner, 2), 1, 3);
  patch ('parent', ax, 'faces', faces, 'vertices', points, 'facevertexcdata', vertex_colours, ...
         'facecolor', 'interp', 'edgecolor', 'none');
  hold (ax, 'on');
  extent = max (max (S, [], 1) - min (S, [], 1));
  lift = 0.004 * extent * towards_viewer;
  levels = opts.levels;
  if ischar (levels)
    levels = round_levels (lo, hi);
  end
  if ~isempty (levels) && any (reached)
    [X, Y, Z] = meshdist_isolines (F, S(:, 1), S(:, 2), S(:, 3), u, levels);
    plot3 (ax, X(:) + lift(1), Y(:) + lift(2), Z(:) + lift(3), '-', 'color', [0.1 0.1 0.1], ...
           'linewidth', 1, 'clipping', 'off');
  end
  if ~isempty (opts.sources)
    % A star on the side facing the viewer comes in front of everything, so
    % that a source on the outline is not half hidden by the surface.
    star = S(opts.sources, :) + 5 * lift;
    near = facing(opts.sources);
    star(near, 3) = max (S(:, 3)) + 5 * lift(3);
    plot3 (ax, star(:, 1), star(:, 2), star(:, 3), 'p', 'markersize', 16, 'linestyle', 'none', ...
           'markeredgecolor', 'w', 'markerfacecolor', [0.95 0.1 0.55], 'clipping', 'off');
  end
  hold (ax, 'off');
  view (ax, 2);
  axis (ax, 'equal');
  % Limits tight on the surface; a flat side still gets some depth, as
  % some toolkits draw nothing in a box of zero thickness.
  low = min (S, [], 1);
  high = max (S, [], 1);
  pad = max (high - low) * 1e-3 + (max (high - low) == 0);
  thin = high - low < pad;
  low(thin) = low(thin) - pad;
  high(thin) = high(thin) + pad;
  high(3) = high(3) + 6 * lift(3);    % the lifted lines and stars stay inside
  if ~isempty (opts.sources)
    % Room for a whole star around every source (toolkits clip at the box).
    room = 0.03 * max (high - low);
    stars = S(opts.sources, 1:2);
    low(1:2) = min (low(1:2), min (stars, [], 1) - room);
    high(1:2) = max (high(1:2), max (stars, [], 1) + room);
  end
  set (ax, 'xlim', [low(1) high(1)], 'ylim', [low(2) high(2)], 'zlim', [low(3) high(3)]);
  axis (ax, 'off');
  colormap (ax, map);
  caxis (ax, [lo hi]);
  bar = colorbar (ax);
  if ~isempty (opts.label)
    ylabel (bar, opts.label);
  end
  if ~isempty (opts.title)
    title (ax, opts.title, 'interpreter', 'none', 'fontweight', 'normal', 'fontsize', 13);
  end
  % The surface takes all but a margin for the title and the colour bar;
  % stars and isolines may reach into the margin (no clipping).
  top = 0.97 - 0.06 * ~isempty (opts.title);
  set (ax, 'position', [0.03 0.03 0.80 top - 0.03]);
  set (bar, 'position', [0.87 0.15 0.03 0.7]);

  if ~isempty (opts.file)
    device = '-dpng';
    if gnuplot
      device = '-dpngcairo';
    end
    warning ('off', 'print:nogs', 'local');   % PNG needs no Ghostscript
    print (fig, opts.file, device, sprintf ('-r%d', dpi));
  end
  if nargout == 0
    clear ax;
  end
end

function opts = plot_options (caller, options, V)
  opts = struct ('sources', [], 'levels', 'auto', 'file', '', 'size', [], 'title', '', ...
                 'label', 'distance', 'view', 'principal');
  if mod (numel (options), 2) ~= 0
    error ('meshdist:badArgumentCount', '%s: options come in name-value pairs', caller);
  end
  for k = 1:2:numel (options)
    name = options{k};
    value = options{k + 1};
    if ~(ischar (name) && isrow (name))
      error ('meshdist:badOption', '%s: option names must be text', caller);
    end
    switch lower (name)
      case 'sources'
        if ~(isnumeric (value) && isreal (value) && all (value(:) >= 1 & value(:) <= V & value(:) == fix (value(:))))
          error ('meshdist:badSources', '%s: Sources must be 1-based vertex numbers in 1 ... %d', caller, V);
        end
        opts.sources = double (value(:));
      case 'levels'
        if ~(isnumeric (value) && isreal (value))
          error ('meshdist:badOption', '%s: Levels must be a vector of values', caller);
        end
        opts.levels = double (value(:)');
      case 'file'
        if ~(ischar (value) && isrow (value))
          error ('meshdist:badOption', '%s: File must be a file name', caller);
        end
        [~, ~, extension] = fileparts (value);
        if ~strcmpi (extension, '.png')
          % The picture is written as PNG data: another name would lie about it.
          error ('meshdist:badOption', '%s: File must name a .png file, not "%s"', caller, value);
        end
        opts.file = value;
      case 'size'
        if ~(isnumeric (value) && numel (value) == 2 && all (value >= 16))
          error ('meshdist:badOption', '%s: Size must be [width height] in pixels', caller);
        end
        opts.size = double (value(:)');
      case {'title', 'label'}
        if ~(ischar (value) && (isrow (value) || isempty (value)))
          error ('meshdist:badOption', '%s: %s must be text', caller, name);
        end
        opts.(lower (name)) = value;
      case 'view'
        if ~((ischar (value) && any (strcmp (value, {'principal', 'top'}))) || (isnumeric (value) && numel (value) == 2))
          error ('meshdist:badOption', '%s: View must be ''principal'', ''top'' or [azimuth elevation]', caller);
        end
        opts.view = value;
      otherwise
        error ('meshdist:badOption', '%s: unknown option "%s"', caller, name);
    end
  end
end

function size_px = picture_size (opts, S)
  % The given size; by default 900 pixels wide and as high as the
  % surface's outline needs (within 480 ... 1100 pixels).
  if ~isempty (opts.size)
    size_px = opts.size;
    return;
  end
  across = max (S(:, 1)) - min (S(:, 1));
  high = max (S(:, 2)) - min (S(:, 2));
  ratio = high / max (across, realmin);
  height = 0.80 * 900 * ratio / 0.90 + 40;
  height = round (min (1100, max (480, height)));
  size_px = [900, height];
end

function front = front_side (F, S, normals)
  % Vertices on the side of a closed, consistently wound surface that faces
  % the viewer (at positive Z); every vertex of any other surface.
  front = true (size (S, 1), 1);
  if isempty (F)
    return;
  end
  edges = [F(:, [1 2]); F(:, [2 3]); F(:, [3 1])];
  closed = size (unique (edges, 'rows'), 1) == size (edges, 1) ...
           && isequal (sortrows (edges), sortrows (edges(:, [2 1])));
  if ~closed
    return;
  end
  volume = sum (dot (S(F(:, 1), :), cross (S(F(:, 2), :), S(F(:, 3), :), 2), 2));
  front = sign (volume) * normals(:, 3) > 0;
end

function [Q, flat] = principal_frame (P, F, sources)
  % Coordinates along the principal axes of the surface (area-weighted),
  % largest first, centred on the surface's middle. The axes are turned
  % so that the first source lies on the side of the third axis that faces
  % the viewer; the frame stays right-handed, so nothing is mirrored.
  % The second moments of the surface as a uniform sheet: for a triangle
  % of area A and corners a, b, c (rows) about the origin, A/12 times
  % (a'a + b'b + c'c + s's) with s = a + b + c.
  areas = zeros (size (F, 1), 1);
  if ~isempty (F)
    a = P(F(:, 1), :);  b = P(F(:, 2), :);  c = P(F(:, 3), :);
    areas = sqrt (sum (cross (b - a, c - a, 2) .^ 2, 2)) / 2;
  end
  total = sum (areas);
  if total > 0
    s = a + b + c;
    middle = (areas' * s) / (3 * total);
    w = areas / 12;
    M = a' * (a .* w) + b' * (b .* w) + c' * (c .* w) + s' * (s .* w);
    C = M / total - middle' * middle;
  else
    middle = mean (P, 1);
    C = cov (P);
  end
  [E, L] = eig ((C + C') / 2);
  [spread, order] = sort (diag (L), 'descend');
  spread = max (spread, 0);
  E = E(:, order);
  % Axes of nearly equal spread (a square, a sphere) are no direction of the
  % shape's own: there the coordinate axes are taken instead, x before y
  % before z, each projected into what is left of the group's plane or space.
  if spread(2) >= 0.8 * spread(1) && spread(3) >= 0.8 * spread(2)
    groups = {[1 2 3]};
  elseif spread(2) >= 0.8 * spread(1)
    groups = {[1 2]};
  elseif spread(3) >= 0.8 * spread(2)
    groups = {[2 3]};
  else
    groups = {};
  end
  for g = 1:numel (groups)
    slots = groups{g};
    B = E(:, slots);
    for k = 1:numel (slots) - 1
      projections = B * (B' * eye (3));   % each coordinate axis projected
      [~, pick] = max (sqrt (sum (projections .^ 2, 1)) - 1e-9 * (1:3));
      axis_k = projections(:, pick) / norm (projections(:, pick));
      E(:, slots(k)) = axis_k;
      B = null ([E(:, setdiff (1:3, slots(k+1:end))), zeros(3, 0)]');
    end
    E(:, slots(end)) = B(:, 1);
  end
  % Each axis points along the coordinate axis it follows most.
  for k = 1:2
    [~, m] = max (abs (E(:, k)));
    E(:, k) = E(:, k) * sign (E(m, k));
  end
  E(:, 3) = cross (E(:, 1), E(:, 2));
  Q = (P - middle) * E;
  if ~isempty (sources) && Q(sources(1), 3) < 0
    Q(:, [1 3]) = -Q(:, [1 3]);
  end
  flat = spread(3) <= 1e-6 * max (spread(1), realmin);
end

function N = vertex_normals (F, P)
  % Unit normals at the vertices: the sum of the normals of the faces
  % around each, weighted by face area.
  N = zeros (size (P));
  if isempty (F)
    return;
  end
  n = cross (P(F(:, 2), :) - P(F(:, 1), :), P(F(:, 3), :) - P(F(:, 1), :), 2);
  for k = 1:3
    N = N + [accumarray(F(:, k), n(:, 1), [size(P, 1), 1]), accumarray(F(:, k), n(:, 2), [size(P, 1), 1]), ...
             accumarray(F(:, k), n(:, 3), [size(P, 1), 1])];
  end
  len = sqrt (sum (N .^ 2, 2));
  N = N ./ max (len, realmin);
end

function [G, R, C] = split_faces (F, P, colours, most)
  % Every face cut into k-by-k smaller ones (k at most 8, and at most about
  % `most` faces in all) whose corners carry the values `colours` (one row
  % per vertex) interpolated linearly.
  nf = size (F, 1);
  k = max (1, min (8, floor (sqrt (most / max (nf, 1)))));
  if k == 1 || nf == 0
    G = F;  R = P;  C = colours;
    return;
  end
  % Barycentric grid points (i, j) with i + j <= k, and its small triangles.
  [i, j] = meshgrid (0:k, 0:k);
  keep = i + j <= k;
  i = i(keep);  j = j(keep);
  index = zeros (k + 1);
  index(sub2ind ([k + 1, k + 1], j + 1, i + 1)) = 1:numel (i);
  tri = zeros (0, 3);
  for a = 0:k-1
    for b = 0:k-1-a
      tri(end+1, :) = [index(b+1, a+1), index(b+1, a+2), index(b+2, a+1)];
      if a + b < k - 1
        tri(end+1, :) = [index(b+1, a+2), index(b+2, a+2), index(b+2, a+1)];
      end
    end
  end
  wa = (k - i - j) / k;  wb = i / k;  wc = j / k;
  n = numel (i);
  R = zeros (nf * n, 3);
  C = zeros (nf * n, size (colours, 2));
  for d = 1:3
    R(:, d) = reshape (wa * P(F(:, 1), d)' + wb * P(F(:, 2), d)' + wc * P(F(:, 3), d)', [], 1);
  end
  for d = 1:size (colours, 2)
    C(:, d) = reshape (wa * colours(F(:, 1), d)' + wb * colours(F(:, 2), d)' + wc * colours(F(:, 3), d)', [], 1);
  end
  G = reshape (permute (tri, [1 3 2]) + reshape ((0:nf-1) * n, 1, nf), [], 3);
end

function levels = round_levels (lo, hi)
  % Round values strictly inside (lo, hi], about twelve of them.
  raw = (hi - lo) / 12;
  if ~(raw > 0)
    levels = [];
    return;
  end
  magnitude = 10 ^ floor (log10 (raw));
  steps = [1 2 2.5 5 10] * magnitude;
  step = steps(find (steps >= raw, 1));
  levels = (floor (lo / step) + 1) * step : step : hi;
end
