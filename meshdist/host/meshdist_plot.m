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
  % at the camera so that the 3-D shape reads. Isolines are drawn at round
  % values, sources are marked with stars, and the colour bar covers the
  % values on the side seen.
  %
  % The camera keeps the file's up axis up: +Y, the convention of scanned
  % models, unless the mesh is taller along Z than along Y (then +Z), or
  % as the 'Up' option says. Around that axis it looks from a little above
  % and from the side that shows the first source, turned so that the
  % mesh's longest horizontal extent runs across the picture where that
  % still shows the source. A flat mesh is seen face on. Sources hidden
  % from the camera are not marked; the title says how many there are.
  %
  % Without 'File' the helper draws into the current axes (newplot: a new
  % plot unless hold is on) and leaves the axes' position as it is, apart
  % from the room the colour bar takes as colorbar does; so subplot grids
  % and overlays work. The mesh is drawn in its own coordinates, the view
  % being set by the camera alone (campos, camtarget, camup), so after
  %   hold on; plot3 (x(i), y(i), z(i), 'ro')
  % the marker sits on vertex i, and lines from meshdist_isolines lie on
  % the surface.
  %
  % Options (name-value pairs):
  %   'Sources'  1-based vertex numbers to mark (default: none)
  %   'Paths'    polylines to draw on the surface: a cell array of N-by-3
  %              matrices of points in the mesh's coordinates (the X of
  %              meshdist_path, for instance), or one such matrix; drawn
  %              red with a dark outline, in front of the surface where it
  %              faces the camera (default: none)
  %   'Levels'   isoline values (default: about twelve round values; [] for none)
  %   'File'     write the picture to this .png file from an invisible
  %              figure, which is closed again (default: draw into the
  %              current axes)
  %   'Size'     [width height] of the picture in pixels (default: 900
  %              wide, as high as the surface's outline needs)
  %   'Title'    title text (default: none)
  %   'Label'    colour bar label (default 'distance')
  %   'Up'       the axis drawn upwards: 'auto' (default), '+y', '-y',
  %              '+z', '-z', '+x', '-x' or a 3-vector
  %   'View'     'upright' (default, as above), [azimuth elevation] in
  %              degrees around the up axis (0 0: from +Z when +Y is up,
  %              from -Y when +Z is up), 'principal' (the mesh's principal
  %              axes: largest extent across, second up) or 'top' (along
  %              the smallest principal axis)
  %
  % Toolkits: qt, the toolkit of "octave" (also "octave --no-gui"), draws
  % the pictures, and is used for 'File' whenever the session has it.
  % octave-cli offers only fltk (with a display) and gnuplot: fltk cannot
  % print an invisible figure, so 'File' is refused there with an error
  % (meshdist:toolkit) naming the fix; gnuplot draws every face in one
  % colour, so the faces are split into smaller ones, the mesh is drawn
  % turned to the camera (gnuplot has no camera up vector) and a warning
  % says so once. Without a display, "xvfb-run -a octave --no-gui" (or
  % scripts/with_display.sh in this repository) gives qt.
  %
  % Errors: meshdist:badArgumentCount, meshdist:badFaces,
  % meshdist:badFaceIndex, meshdist:badCoordinates, meshdist:badValues,
  % meshdist:badOption, meshdist:badSources, meshdist:badPaths,
  % meshdist:toolkit.
  %
  % Example:
  %   [F, x, y, z] = meshdist_read_mesh (meshdist_sample_mesh ());
  %   P = [x y z];
  %   D = meshdist_distances (F, P, 1);
  %   meshdist_plot (F, P, D, 'Sources', 1, 'File', 'torus.png');
  %   X = meshdist_path (F, P, D, 1500);
  %   meshdist_plot (F, P, D, 'Sources', 1, 'Paths', {X}, 'File', 'torus_path.png');
  %
  % See also meshdist_distances, meshdist_isolines.
  [F, P, u, opts] = plot_arguments (F, varargin);
  reached = isfinite (u) & u < 9999999;
  normals = vertex_normals (F, P);
  cam = choose_camera (F, P, normals, opts);
  [ax, fig, turned, closer] = target_axes (opts, cam, P);
  if turned
    % gnuplot: the camera's frame put into the data, seen straight on.
    place = @(X) (X - cam.target) * [cam.right; cam.up; cam.towards]';
  else
    place = @(X) X;
  end
  held = ishold (ax);
  [lo, hi] = colour_range (F, P, u, reached, normals, cam);
  map = colour_map ();
  draw_surface (ax, F, place (P), u, reached, normals, cam, lo, hi, map, turned);
  hold (ax, 'on');
  extent = max (max (P, [], 1) - min (P, [], 1));
  lift = 0.004 * extent * cam.towards;
  [stars, hidden] = draw_sources (ax, F, P, opts.sources, cam, extent, place);
  bar = frame_axes (ax, map, lo, hi, opts, hidden, numel (opts.sources), ~isempty (fig));
  on_paths = opts.paths(~isnan (opts.paths(:, 1)), :);
  per_pixel = fit_view (ax, bar, cam, [place(P); place(P + lift); stars; place(on_paths + 2 * lift)], ...
                        place (P), stars, turned);
  if ~isempty (fig)
    set (bar, 'position', [0.87 0.15 0.03 0.7]);   % the camera moved it
  end
  draw_isolines (ax, F, P, u, reached, lo, hi, opts.levels, lift, place, cam, per_pixel);
  draw_paths (ax, opts.paths, lift, place);
  if ~held
    hold (ax, 'off');
  end
  if ~isempty (fig)
    write_picture (fig, opts.file, turned);
  end
  if nargout == 0
    clear ax;
  end
end

function [F, P, u, opts] = plot_arguments (F, args)
  % Every argument checked before the graphics system sees any of them.
  caller = 'meshdist_plot';
  [F, x, y, z, rest] = mesh_call_arguments (caller, ...
      'usage: meshdist_plot (F, x, y, z, u, ...) or (F, P, u, ...)', [{F}, args], 1);
  if isempty (F)
    error ('meshdist:badFaces', '%s: F holds no faces, so there is no surface to draw', caller);
  end
  V = numel (x);
  u = rest{1};
  if ~(isnumeric (u) && isreal (u) && numel (u) == V)
    error ('meshdist:badValues', '%s: u must hold one real value per vertex (%d)', caller, V);
  end
  u = double (u(:));
  opts = plot_options (caller, rest(2:end), V);
  P = [x, y, z];
end

function opts = plot_options (caller, options, V)
  opts = struct ('sources', [], 'paths', zeros (0, 3), 'levels', 'auto', 'file', '', 'size', [], 'title', '', ...
                 'label', 'distance', 'view', 'upright', 'up', 'auto');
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
      case 'paths'
        opts.paths = paths_option (caller, value);
      case 'levels'
        if ~(isnumeric (value) && isreal (value) && all (isfinite (value(:))))
          error ('meshdist:badOption', '%s: Levels must be a vector of finite values', caller);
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
        if ~(isnumeric (value) && isreal (value) && numel (value) == 2 && all (value >= 16 & value <= 20000))
          error ('meshdist:badOption', '%s: Size must be [width height] in pixels (16 ... 20000)', caller);
        end
        opts.size = round (double (value(:)'));
      case {'title', 'label'}
        if ~(ischar (value) && (isrow (value) || isempty (value)))
          error ('meshdist:badOption', '%s: %s must be text', caller, name);
        end
        opts.(lower (name)) = value;
      case 'view'
        named = ischar (value) && any (strcmp (value, {'upright', 'principal', 'top'}));
        angles = isnumeric (value) && isreal (value) && numel (value) == 2 && all (isfinite (value));
        if ~(named || angles)
          error ('meshdist:badOption', '%s: View must be ''upright'', ''principal'', ''top'' or [azimuth elevation]', caller);
        end
        opts.view = value;
        if angles
          opts.view = double (value(:)');
        end
      case 'up'
        opts.up = up_option (caller, value);
      otherwise
        error ('meshdist:badOption', '%s: unknown option "%s"', caller, name);
    end
  end
end

function lines = paths_option (caller, value)
  % The polylines as rows of points, a NaN row after each.
  if isnumeric (value)
    value = {value};
  end
  if ~iscell (value)
    error ('meshdist:badPaths', '%s: Paths must be a cell array of N-by-3 matrices of points', caller);
  end
  lines = zeros (0, 3);
  for k = 1:numel (value)
    X = value{k};
    if ~(isnumeric (X) && isreal (X) && ndims (X) == 2 && columns (X) == 3 && all (isfinite (X(:))))
      error ('meshdist:badPaths', '%s: path %d must be an N-by-3 matrix of finite points', caller, k);
    end
    if ~isempty (X)
      lines = [lines; double(X); NaN(1, 3)];
    end
  end
end

function up = up_option (caller, value)
  % 'auto', a named axis, or a direction as a 3-vector (made unit).
  names = {'+x', '-x', '+y', '-y', '+z', '-z', 'x', 'y', 'z'};
  axes_ = [eye(3); -eye(3)]([1 4 2 5 3 6 1 2 3], :);
  if ischar (value) && strcmpi (value, 'auto')
    up = 'auto';
  elseif ischar (value) && any (strcmpi (value, names))
    up = axes_(strcmpi (value, names), :);
  elseif isnumeric (value) && isreal (value) && numel (value) == 3 && all (isfinite (value)) && norm (value) > 0
    up = double (value(:)') / norm (double (value(:)'));
  else
    error ('meshdist:badOption', '%s: Up must be ''auto'', ''+y'', ''-y'', ''+z'', ''-z'', ''+x'', ''-x'' or a 3-vector', caller);
  end
end

function cam = choose_camera (F, P, normals, opts)
  % The camera as three unit rows in the mesh's coordinates: `towards`
  % (from the mesh to the viewer), `up` and `right` on the screen, and a
  % target (refined later to the middle of the outline).
  [E, middle, spread] = principal_axes (P, F);
  flat = spread(3) <= 1e-6 * max (spread(1), realmin);
  if ischar (opts.view) && ~strcmp (opts.view, 'upright')
    M = principal_camera (P, E, middle, opts.sources, strcmp (opts.view, 'top') || flat);
    cam = struct ('right', M(:, 1)', 'up', M(:, 2)', 'towards', M(:, 3)');
  else
    cam = upright_camera (F, P, normals, opts, E(:, 3)', flat);
  end
  cam.target = (min (P, [], 1) + max (P, [], 1)) / 2;
end

function M = principal_camera (P, E, middle, sources, straight)
  % The principal frame: first axis across, second up, the third towards
  % the viewer on the side of the first source, then turned by 28 degrees
  % about the vertical and tipped by 20 unless seen straight on.
  if ~isempty (sources) && (P(sources(1), :) - middle) * E(:, 3) < 0
    E(:, [1 3]) = -E(:, [1 3]);
  end
  az = 28;  el = 20;
  if straight
    az = 0;  el = 0;
  end
  M = E * [cosd(az), 0, -sind(az); 0, 1, 0; sind(az), 0, cosd(az)]' ...
        * [1, 0, 0; 0, cosd(el), -sind(el); 0, sind(el), cosd(el)]';
end

function cam = upright_camera (F, P, normals, opts, thinnest, flat)
  up = opts.up;
  if ischar (up)
    % Scanned models come with +Y up; one taller along Z than along Y
    % was made with +Z up.
    extent = max (P, [], 1) - min (P, [], 1);
    up = [0 1 0];
    if extent(3) > extent(2)
      up = [0 0 1];
    end
  end
  % Azimuth 0 looks from the file's front: +Z with Y up, -Y with Z up.
  fronts = [0 0 1; 0 -1 0; 1 0 0];
  front = fronts(find (abs (fronts * up') < 0.9, 1), :);
  front = front - (front * up') * up;
  front = front / norm (front);
  side = cross (up, front);
  around = @(az, el) cosd (el) * (cosd (az) * front + sind (az) * side) + sind (el) * up;
  if isnumeric (opts.view)
    az = opts.view(1);  el = opts.view(2);
  elseif flat && abs (thinnest * up') > 0.9
    az = 0;  el = 90;                           % a level sheet: from above
  elseif flat
    az = atan2d (thinnest * side', thinnest * front');   % an upright sheet: face on
    az = az + 180 * (cosd (az) < 0);
    el = 0;
  else
    [az, el] = source_side_view (F, P, normals, opts.sources, up, front, side, around);
  end
  towards = around (az, el);
  if abs (towards * up') > 1 - 1e-9
    screen_up = -sign (towards * up') * (cosd (az) * front + sind (az) * side);
  else
    screen_up = up - (towards * up') * towards;
  end
  screen_up = screen_up / norm (screen_up);
  cam = struct ('right', cross (screen_up, towards), 'up', screen_up, 'towards', towards);
end

function [az, el] = source_side_view (F, P, normals, sources, up, front, side, around)
  % Views from 20 degrees above the horizon, across the longest horizontal
  % extent first, then turned in steps of 15 degrees, then from below:
  % the first that shows the first source facing the camera, else the
  % first that shows it at all, else the view along its normal.
  H = [P * front', P * side'];
  [vectors, values] = eig (cov (H));
  [values, order] = sort (diag (values), 'descend');
  longest = vectors(:, order(1))' * [front; side];
  if values(2) > 0.9 * values(1)
    longest = side;                             % no longest direction: the front
  end
  across = cross (up, longest);
  base = atan2d (across * side', across * front');
  base = [base, base + 180];
  if cosd (base(2)) > cosd (base(1))
    base = base([2 1]);                         % the one nearer the front first
  end
  az = base(1);  el = 20;
  if isempty (sources)
    return;
  end
  s = sources(1);
  tri = triangle_table (F, P);
  offsets = [0, reshape([15:15:180; -(15:15:180)], 1, [])];
  for need = [0.3, 0]
    for tilt = [20, -20, 60, -60]
      if need > 0
        % Of the two views across, the one the source faces first.
        facing = abs (normals(s, :) * [around(base(1), tilt); around(base(2), tilt)]');
        [~, first] = max (facing);
        pair = base([first, 3 - first]);
      else
        pair = base;
      end
      for offset = offsets
        for a = pair + offset
          c = around (a, tilt);
          if abs (normals(s, :) * c') >= need && seen_from (tri, s, c)
            az = a;  el = tilt;
            return;
          end
        end
      end
    end
  end
  n = normals(s, :);
  az = atan2d (n * side', n * front');
  el = max (-60, min (60, asind (max (-1, min (1, n * up')))));
end

function tri = triangle_table (F, P)
  % What the ray tests need of every face.
  tri.F = F;
  tri.P = P;
  tri.A = P(F(:, 1), :);
  tri.e1 = P(F(:, 2), :) - tri.A;
  tri.e2 = P(F(:, 3), :) - tri.A;
  tri.extent = max (max (P, [], 1) - min (P, [], 1));
end

function seen = seen_from (tri, s, c)
  % True when the ray from vertex s towards the viewer (direction c)
  % meets no face (Moller-Trumbore), the faces at s aside.
  o = tri.P(s, :) + 1e-7 * tri.extent * c;
  e1 = tri.e1;  e2 = tri.e2;
  pv = [c(2) * e2(:, 3) - c(3) * e2(:, 2), c(3) * e2(:, 1) - c(1) * e2(:, 3), c(1) * e2(:, 2) - c(2) * e2(:, 1)];
  det = sum (e1 .* pv, 2);
  tv = o - tri.A;
  a = sum (tv .* pv, 2) ./ det;
  qv = cross (tv, e1, 2);
  b = (qv * c') ./ det;
  t = sum (e2 .* qv, 2) ./ det;
  hit = abs (det) > 0 & a >= 0 & b >= 0 & a + b <= 1 & t > 1e-7 * tri.extent & ~any (tri.F == s, 2);
  seen = ~any (hit);
end

function [ax, fig, turned, keep] = target_axes (opts, cam, P)
  % The axes to draw into: the current ones, or those of an invisible
  % figure for 'File' in the toolkit that can print it. `keep` holds what
  % must live until the picture is written (closing the figure after).
  keep = {};
  if isempty (opts.file)
    fig = [];
    kit = graphics_toolkit ();
    if ~isempty (get (0, 'currentfigure'))
      kit = get (gcf (), '__graphics_toolkit__');
    end
    turned = strcmp (kit, 'gnuplot');
    if turned
      gnuplot_warning ();   % before the figure, which would give the host's own
    end
    ax = newplot ();
  else
    kit = file_toolkit ();
    turned = strcmp (kit, 'gnuplot');
    if turned
      gnuplot_warning ();
    end
    if strcmp (kit, 'gnuplot') && all (cellfun (@isempty, {getenv('LC_ALL'), getenv('LC_CTYPE'), getenv('LANG')}))
      % gnuplot without a locale warns "iconv failed to convert degree
      % sign" on every picture; its process starts with this figure.
      setenv ('LC_ALL', 'C.UTF-8');
      keep{end+1} = onCleanup (@() unsetenv ('LC_ALL'));
    end
    pixels = picture_size (opts, cam, P);
    dpi = picture_dpi (kit);
    fig = figure ('visible', 'off', '__graphics_toolkit__', kit, 'position', [0 0 pixels], ...
                  'paperunits', 'inches', 'paperposition', [0 0 pixels / dpi], 'paperpositionmode', 'manual');
    keep{end+1} = onCleanup (@() close (fig));
    ax = axes ('parent', fig);
  end
end

function kit = file_toolkit ()
  % qt when the session has it; gnuplot when asked for; never fltk, which
  % prints only visible figures and only through Ghostscript.
  kit = graphics_toolkit ();
  if any (strcmp (available_graphics_toolkits (), 'qt'))
    kit = 'qt';
  elseif ~strcmp (kit, 'gnuplot')
    error ('meshdist:toolkit', ['meshdist_plot: the %s toolkit cannot write a picture from an invisible figure; ' ...
           'start Octave as "octave --no-gui" for the qt toolkit ("xvfb-run -a octave --no-gui" without a display), ' ...
           'or call graphics_toolkit (''gnuplot'') first'], kit);
  end
end

function dpi = picture_dpi (kit)
  % The printed size in pixels, whatever the screen: gnuplot's terminal
  % counts 72 pixels to the inch, the OpenGL toolkits the resolution asked.
  dpi = 96;
  if strcmp (kit, 'gnuplot')
    dpi = 72;
  end
end

function gnuplot_warning ()
  persistent said;
  warning ('off', 'Octave:gnuplot-graphics');   % the host's own long notice
  if isempty (said)
    said = true;
    warning ('meshdist:gnuplotToolkit', ['meshdist_plot: drawing with the gnuplot toolkit: faces in flat ' ...
             'pieces, the mesh turned to the camera rather than the camera moved, and slowly on large meshes. ' ...
             'The qt toolkit draws better: run "octave --no-gui" ("xvfb-run -a octave --no-gui" without a display)']);
  end
end

function size_px = picture_size (opts, cam, P)
  % The given size; by default 900 pixels wide and as high as the
  % surface's outline needs (within 480 ... 1100 pixels).
  if ~isempty (opts.size)
    size_px = opts.size;
    return;
  end
  outline = P * [cam.right; cam.up]';
  reach = max (outline, [], 1) - min (outline, [], 1);
  ratio = reach(2) / max (reach(1), realmin);
  height = 0.80 * 900 * ratio / 0.90 + 40;
  size_px = [900, round(min (1100, max (480, height)))];
end

function [lo, hi] = colour_range (F, P, u, reached, normals, cam)
  % The values on the side that faces the viewer (all where none does).
  seen = reached & front_side (F, P, normals, cam.towards);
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
end

function map = colour_map ()
  if exist ('viridis', 'file') || exist ('viridis', 'builtin')
    map = viridis (256);
  else
    map = parula (256);   % MATLAB's own perceptually uniform map
  end
end

function draw_surface (ax, F, points, u, reached, normals, cam, lo, hi, map, gnuplot)
  % Colours at the vertices, shaded by a light above and left of the camera.
  V = size (points, 1);
  t = min (1, max (0, (u - lo) / (hi - lo)));
  t(~reached) = 0;
  light_from = -0.4 * cam.right + 0.5 * cam.up + cam.towards;
  shade = 0.4 + 0.6 * abs (normals * (light_from / norm (light_from))');
  % Faces with a corner never reached are grey as a whole: their corners
  % get grey copies. (Copies only of the corners used: the qt toolkit
  % mixes up the colours of unused vertices at the same place.)
  grey = ~all (reshape (reached(F), [], 3), 2);
  [copied, ~, at] = unique (F(grey, :));
  faces = [F(~grey, :); V + reshape(at, [], 3)];
  points = [points; points(copied, :)];
  marks = [t, shade, zeros(V, 1); zeros(numel (copied), 1), shade(copied), ones(numel (copied), 1)];
  % A toolkit draws a face with the colours at its corners mixed, or
  % (gnuplot) with one colour: across a big face neither follows the value.
  % So faces are split into smaller ones whose corners carry the value
  % interpolated linearly, and every corner gets the colour of its value.
  most = 120000;
  if gnuplot
    most = 16000;
  end
  [faces, points, marks] = split_faces (faces, points, marks, most);
  colours = interp1 (linspace (0, 1, 256)', map, marks(:, 1)) .* marks(:, 2);
  grey_corner = marks(:, 3) > 0.5;
  colours(grey_corner, :) = 0.72 * repmat (marks(grey_corner, 2), 1, 3);
  patch ('parent', ax, 'faces', faces, 'vertices', points, 'facevertexcdata', colours, ...
         'facecolor', 'interp', 'edgecolor', 'none');
end

function draw_isolines (ax, F, P, u, reached, lo, hi, levels, lift, place, cam, per_pixel)
  % Lifted a little towards the viewer, so that the surface never covers
  % them. On a fine mesh most segments are shorter than a pixel, and OpenGL
  % draws such pieces with gaps: the segments are joined into polylines
  % whose points are about a pixel apart.
  if ischar (levels)
    levels = round_levels (lo, hi);
  end
  if isempty (levels) || ~any (reached)
    return;
  end
  [X, Y, Z] = meshdist_isolines (F, P, u, levels);
  lines = joined_segments (X, Y, Z);
  if per_pixel > 0
    lines = thinned (lines, [cam.right; cam.up], per_pixel);
  end
  lines = place (lines + lift);
  plot3 (ax, lines(:, 1), lines(:, 2), lines(:, 3), '-', 'color', [0.1 0.1 0.1], 'linewidth', 1.5, 'clipping', 'off');
end

function draw_paths (ax, lines, lift, place)
  % Lifted more than the isolines, so that they cross over them: red,
  % which reads on every colour of viridis, over a wider dark line as an
  % outline. The red is lifted a little more than its outline, else the
  % two lines at one depth mottle each other.
  if isempty (lines)
    return;
  end
  outline = place (lines + 1.5 * lift);
  plot3 (ax, outline(:, 1), outline(:, 2), outline(:, 3), '-', 'color', [0.15 0 0], 'linewidth', 5, ...
         'clipping', 'off', 'tag', 'meshdist path outline');
  lines = place (lines + 2 * lift);
  plot3 (ax, lines(:, 1), lines(:, 2), lines(:, 3), '-', 'color', [1 0.1 0.1], 'linewidth', 2.5, ...
         'clipping', 'off', 'tag', 'meshdist path');
end

function lines = thinned (lines, screen, step)
  % Polylines (NaN rows between them) without the points that lie less
  % than `step` on the screen, along the line, after the last one kept;
  % the ends stay.
  xy = lines * screen';
  d = [0; sqrt(sum (diff (xy) .^ 2, 2))];
  d(~isfinite (d)) = 0;
  bin = floor (cumsum (d) / step);
  breaks = isnan (lines(:, 1));
  keep = breaks | [true; breaks(1:end-1)] | [breaks(2:end); true] | [true; diff(bin) > 0];
  lines = lines(keep, :);
end

function lines = joined_segments (X, Y, Z)
  % The segments of meshdist_isolines (columns of X, Y, Z) joined end to
  % end where they share an end point: rows of points, a NaN row after
  % each polyline.
  S = columns (X);
  ends = [X(1, :)', Y(1, :)', Z(1, :)'; X(2, :)', Y(2, :)', Z(2, :)'];
  lines = zeros (0, 3);
  if S == 0
    return;
  end
  [~, ~, id] = unique (ends, 'rows');
  id = reshape (id, S, 2);
  % The segments at every point: slots first(p) ... first(p) + count(p) - 1.
  [~, order] = sort (id(:));
  at = mod (order - 1, S) + 1;
  count = accumarray (id(:), 1);
  first = cumsum ([1; count(1:end-1)]);
  used = false (S, 1);
  path = zeros (2 * S, 1);       % end numbers (1 ... 2S), NaN breaks
  n = 0;
  starts = [find(count == 1); (1:numel (count))'];   % open lines first, then loops
  for p0 = starts'
    p = p0;
    while true
      s = 0;
      for slot = first(p):first(p) + count(p) - 1
        if ~used(at(slot))
          s = at(slot);
          break;
        end
      end
      if s == 0
        break;
      end
      used(s) = true;
      if n == 0 || isnan (path(n))
        n = n + 1;  path(n) = s + S * (id(s, 1) ~= p);   % the end at p
      end
      other = 1 + (id(s, 1) == p);
      n = n + 1;  path(n) = s + S * (other - 1);
      p = id(s, other);
    end
    if n > 0 && ~isnan (path(n))
      n = n + 1;  path(n) = NaN;
    end
  end
  path = path(1:n);
  lines = NaN (n, 3);
  real = ~isnan (path);
  lines(real, :) = ends(path(real), :);
end

function [stars, hidden] = draw_sources (ax, F, P, sources, cam, extent, place)
  % A source the camera sees gets a star in front of the whole surface
  % (so that one on the outline is not half covered); one it does not see
  % gets none. Returns the stars drawn and the number left out.
  stars = zeros (0, 3);
  hidden = 0;
  if isempty (sources)
    return;
  end
  tri = triangle_table (F, P);
  sources = unique (sources, 'stable');
  seen = arrayfun (@(s) seen_from (tri, s, cam.towards), sources);
  hidden = nnz (~seen);
  for s = sources(seen)'
    ahead = max ((P - P(s, :)) * cam.towards') + 0.01 * extent;
    stars(end+1, :) = P(s, :) + ahead * cam.towards;
  end
  stars = place (stars);
  if ~isempty (stars)
    plot3 (ax, stars(:, 1), stars(:, 2), stars(:, 3), 'p', 'markersize', 16, 'linestyle', 'none', ...
           'markeredgecolor', 'w', 'markerfacecolor', [0.95 0.1 0.55], 'clipping', 'off');
  end
end

function bar = frame_axes (ax, map, lo, hi, opts, hidden, count, own_figure)
  axis (ax, 'off');
  colormap (ax, map);
  caxis (ax, [lo hi]);
  bar = colorbar (ax);
  if ~isempty (opts.label)
    ylabel (bar, opts.label);
  end
  heading = opts.title;
  if hidden > 0
    if count == 1
      note = 'the source is on the far side (not marked)';
    else
      note = sprintf ('%d of %d sources on the far side (not marked)', hidden, count);
    end
    heading = note;
    if ~isempty (opts.title)
      heading = {opts.title, note};
    end
  end
  % Over the axes, not over the box of limits, which a turned view
  % projects beyond the picture; placed even when empty, for a title the
  % user gives later.
  set (get (ax, 'title'), 'units', 'normalized', 'position', [0.5 1 0], 'verticalalignment', 'bottom');
  if ~isempty (heading)
    title (ax, heading, 'interpreter', 'none', 'fontweight', 'normal', 'fontsize', 13);
  end
  if own_figure
    % The surface takes all but a margin for the title and the colour bar;
    % stars and isolines may reach into the margin (no clipping).
    top = 0.97 - 0.06 * ~isempty (heading) - 0.04 * iscell (heading);
    set (ax, 'position', [0.03 0.03 0.80 top - 0.03]);
    set (bar, 'position', [0.87 0.15 0.03 0.7]);
  end
end

function per_pixel = fit_view (ax, bar, cam, drawn, surface, stars, turned)
  % Limits around everything drawn; the camera on the outline of the
  % surface and the stars, which fills the axes.
  low = min (drawn, [], 1);
  high = max (drawn, [], 1);
  % A flat side still gets some depth, as some toolkits draw nothing in a
  % box of zero thickness.
  pad = max (high - low) * 1e-3 + (max (high - low) == 0);
  thin = high - low < pad;
  low(thin) = low(thin) - pad;
  high(thin) = high(thin) + pad;
  if turned
    screen = eye (3);
  else
    screen = [cam.right; cam.up; cam.towards];
  end
  outline = [surface; drawn] * screen(1:2, :)';
  if ~isempty (stars)
    % Room for a whole star around every source (toolkits clip at the box).
    room = 0.03 * max (max (outline, [], 1) - min (outline, [], 1));
    ends = stars * screen(1:2, :)';
    outline = [outline; ends - room; ends + room];
  end
  if turned
    low(1:2) = min (low(1:2), min (outline, [], 1));
    high(1:2) = max (high(1:2), max (outline, [], 1));
    set (ax, 'xlim', [low(1) high(1)], 'ylim', [low(2) high(2)], 'zlim', [low(3) high(3)]);
    view (ax, 2);
    axis (ax, 'equal');
    per_pixel = 0;
    return;
  end
  set (ax, 'xlim', [low(1) high(1)], 'ylim', [low(2) high(2)], 'zlim', [low(3) high(3)], ...
       'dataaspectratio', [1 1 1], 'projection', 'orthographic');
  across = min (outline, [], 1);
  reach = max (outline, [], 1) - across;
  middle = across + reach / 2;
  depth = mean (drawn * cam.towards');
  target = middle(1) * cam.right + middle(2) * cam.up + depth * cam.towards;
  distance = 4 * norm (high - low);
  % In an orthographic view the axes' shorter side spans
  % 2 distance tan(angle/2) in data units.
  % The surface keeps left of the colour bar, which Octave may lay over
  % the axes of a 3-D view.
  box = getpixelposition (ax);
  bar = getpixelposition (bar);
  if bar(1) > box(1) + box(3) / 2 && bar(1) < box(1) + box(3)
    free = bar(1) - box(1) - 0.02 * box(3);
  else
    free = box(3);
  end
  per_pixel = max (reach ./ max ([free, box(4)], 1)) * 1.02;
  angle = 2 * atand (per_pixel * min (box(3:4)) / 2 / distance);
  % The outline's middle at the middle of the free part.
  target = target + (box(3) - free) / 2 * per_pixel * cam.right;
  set (ax, 'cameraviewangle', angle, 'cameraupvector', cam.up, 'cameratarget', target, ...
       'cameraposition', target + distance * cam.towards);
end

function write_picture (fig, file, gnuplot)
  device = '-dpng';
  kit = 'qt';
  if gnuplot
    device = '-dpngcairo';
    kit = 'gnuplot';
  end
  warning ('off', 'print:nogs', 'local');   % PNG needs no Ghostscript
  print (fig, file, device, sprintf ('-r%d', picture_dpi (kit)));
end

function front = front_side (F, P, normals, towards)
  % Vertices on the side of a closed, consistently wound surface that faces
  % the viewer; every vertex of any other surface.
  front = true (size (P, 1), 1);
  edges = [F(:, [1 2]); F(:, [2 3]); F(:, [3 1])];
  closed = size (unique (edges, 'rows'), 1) == size (edges, 1) ...
           && isequal (sortrows (edges), sortrows (edges(:, [2 1])));
  if ~closed
    return;
  end
  volume = sum (dot (P(F(:, 1), :), cross (P(F(:, 2), :), P(F(:, 3), :), 2), 2));
  front = sign (volume) * (normals * towards') > 0;
end

function [E, middle, spread] = principal_axes (P, F)
  % The principal axes of the surface (area-weighted, columns of E, largest
  % spread first, a right-handed frame) and its middle.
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
  % per vertex) interpolated linearly. The vertices stay the first rows of
  % R, unchanged; the new points follow.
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
  % The grid's corners are the face's own vertices; the other points are new.
  corner = [find(i == 0 & j == 0), find(i == k), find(j == k)];
  inner = setdiff ((1:numel (i))', corner(:));
  wa = (k - i(inner) - j(inner)) / k;  wb = i(inner) / k;  wc = j(inner) / k;
  n = numel (inner);
  V = size (P, 1);
  R = [P; zeros(nf * n, 3)];
  C = [colours; zeros(nf * n, size (colours, 2))];
  for d = 1:3
    R(V+1:end, d) = reshape (wa * P(F(:, 1), d)' + wb * P(F(:, 2), d)' + wc * P(F(:, 3), d)', [], 1);
  end
  for d = 1:size (colours, 2)
    C(V+1:end, d) = reshape (wa * colours(F(:, 1), d)' + wb * colours(F(:, 2), d)' + wc * colours(F(:, 3), d)', [], 1);
  end
  % Each face's grid points as rows of vertex numbers, then its triangles.
  number = zeros (nf, numel (i));
  number(:, corner) = F;
  number(:, inner) = V + reshape (1:nf * n, n, nf)';
  G = reshape (permute (reshape (number(:, tri'), nf, 3, []), [1 3 2]), [], 3);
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
