function [X, d, S, status, marched] = meshdist_path_between (F, varargin)
  % Geodesic path and distance between two points of a triangle mesh, in one call.
  %
  %   [X, d, S, status] = meshdist_path_between (F, x, y, z, from, to)
  %   [X, d, S, status] = meshdist_path_between (F, P, from, to)
  %   [..., marched] = meshdist_path_between (..., 'Coordinates', form)
  %
  % F is the 1-based face matrix, the vertices are x, y, z or the rows of a
  % V-by-3 matrix P. `from` and `to` are each a vertex number or a surface
  % point row [f b1 b2 b3] (face and barycentric coordinates; with
  % 'Coordinates', 'cartesian' a 3-D point [f x y z] on face f), as in
  % meshdist_path.
  %
  % d is the distance of `to` in the map from `from` (interpolated linearly
  % in its face; 9999999 if the map never reaches it). X (N-by-3) is the
  % path from `from` to `to`, S (N-by-4) the same points as [f b1 b2 b3]
  % rows, and status is that of meshdist_path descending from `to`
  % ('source' when it arrived at `from`). The path and d are exactly those
  % of meshdist_path on the full map from `from` (meshdist_distances or
  % meshdist_distances_from_points), with `from` as its source.
  %
  % What is marched, on one mesh built for the call:
  %   1. the map from `from` with 'Targets' the corners of `to`'s face,
  %      which gives d;
  %   2. the map from `from` again, with 'Targets' every vertex within a
  %      straight-line distance 1.01 d + 2 L of `from` (L the longest edge
  %      of the mesh): on a map that stops once its targets are final, this
  %      costs what that neighbourhood costs. The descent reads only these
  %      values; if it ever needs a vertex outside them (where the map runs
  %      far from the straight line), it starts again on
  %   3. the full map.
  % marched tells which: a struct with fields targets (the number of
  % vertices of the second march; V for the full map) and full (true when
  % the full map was needed).
  %
  % Errors: those of meshdist_path (meshdist:badPoints for `from` and `to`),
  % and meshdist:badOption.
  %
  % Example:
  %   [F, x, y, z] = meshdist_read_mesh (meshdist_sample_mesh ());
  %   P = [x y z];
  %   [X, d, S, status] = meshdist_path_between (F, P, 1, [2000, 0.2, 0.3, 0.5]);
  %   len = sum (sqrt (sum (diff (X, 1, 1) .^ 2, 2)));   % close to d
  %
  % See also meshdist_path, meshdist_distances_from_points.
  caller = 'meshdist_path_between';
  [F, x, y, z, rest] = mesh_call_arguments (caller, ...
      'usage: [X, d, S, status] = meshdist_path_between (F, x, y, z, from, to) or (F, P, from, to)', [{F}, varargin], 2);
  P = [x, y, z];
  V = numel (x);
  cartesian = read_options (caller, rest(3:end));
  [fa, ba, va] = path_start (caller, 'from', rest{1}, F, P, cartesian);
  [fb, bb, vb] = path_start (caller, 'to', rest{2}, F, P, cartesian);
  marched = struct ('targets', 0, 'full', false);
  FAR = 9999999;
  if fa == 0 || fb == 0 || V == 1
    % A vertex in no face reaches nothing and is reached by nothing.
    [X, d, S, status] = lone_ends (P, fa, ba, va, fb, bb, vb, F);
    return;
  end

  sourceFaces = zeros (0, 1);
  sourceB = zeros (0, 3);
  if va > 0
    D0 = Inf (V, 1);
    D0(va) = 0;
  else
    D0 = point_initial_values (F, P, fa, ba, false);
    sourceFaces = fa;
    sourceB = ba;
  end
  handle = meshdist ('init', int32 (F - 1), x, y, z);
  releaser = onCleanup (@() meshdist ('deinit', handle));

  corners = F(fb, bb ~= 0);
  d = bb(bb ~= 0) * meshdist ('march', handle, D0, 'Targets', corners);
  if ~(d < FAR)
    d = FAR;
    X = point_coordinates (F, P, fb, bb);
    S = [fb, bb];
    status = 'unreached';
    return;
  end
  start = point_coordinates (F, P, fa, ba);
  edges = [F(:, [1 2]); F(:, [2 3]); F(:, [3 1])];
  longest = sqrt (max (sum ((P(edges(:, 1), :) - P(edges(:, 2), :)) .^ 2, 2)));
  near = find (sum ((P - start) .^ 2, 2) <= (1.01 * d + 2 * longest) ^ 2);
  D = NaN (V, 1);
  D(near) = meshdist ('march', handle, D0, 'Targets', near);
  marched.targets = numel (near);
  [X, S, status] = descend_distance_map (F, P, D, fb, bb, sourceFaces, sourceB);
  if strcmp (status, 'unknown')
    D = meshdist ('march', handle, D0);
    marched = struct ('targets', V, 'full', true);
    [X, S, status] = descend_distance_map (F, P, D, fb, bb, sourceFaces, sourceB);
  end
  X = flipud (X);
  S = flipud (S);
end

function [X, d, S, status] = lone_ends (P, fa, ba, va, fb, bb, vb, F)
  % Paths that involve a vertex no face holds (or a mesh of one vertex):
  % only a point to itself has a path.
  if (va > 0 && va == vb) || size (P, 1) == 1
    v = max (va, vb);
    X = P(max (v, 1), :);
    S = [0, 1, 0, 0];
    if fb > 0
      S = [fb, bb];
    end
    d = 0;
    status = 'source';
    return;
  end
  if fb > 0
    X = point_coordinates (F, P, fb, bb);
    S = [fb, bb];
  else
    X = P(vb, :);
    S = [0, 1, 0, 0];
  end
  d = 9999999;
  status = 'unreached';
end

function cartesian = read_options (caller, options)
  [names, values] = name_value_pairs (caller, options);
  cartesian = false;
  for k = 1:numel (names)
    [name, value] = deal (names{k}, values{k});
    if ~strcmpi (name, 'coordinates')
      error ('meshdist:badOption', '%s: unknown option ''%s''; the only option is Coordinates', caller, name);
    end
    cartesian = coordinates_option (caller, value);
  end
end
