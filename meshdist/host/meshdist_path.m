function [X, S, status] = meshdist_path (F, varargin)
  % Shortest geodesic path on a triangle mesh, by steepest descent of a distance map.
  %
  %   [X, S, status] = meshdist_path (F, x, y, z, D, from)
  %   [X, S, status] = meshdist_path (F, P, D, from)
  %   [...] = meshdist_path (..., 'Sources', points, 'Coordinates', form)
  %
  % F is the 1-based face matrix, the vertices are x, y, z or the rows of a
  % V-by-3 matrix P, and D is one distance map (V values, from meshdist,
  % meshdist_distances or meshdist_distances_from_points). `from` is a
  % vertex number (1 ... V) or a surface point, a row [f b1 b2 b3]: face f
  % and barycentric coordinates (non-negative, summing to 1). With
  % 'Coordinates', 'cartesian' a surface point is [f x y z] instead, a 3-D
  % point on face f (at most 1e-6 of its longest edge off its plane).
  %
  % The path descends the map, linear across every face, face by face along
  % its steepest descent: inside a face straight against the gradient,
  % across edges into the next face, along an edge where both faces beside
  % it descend towards it, and through a vertex along the steepest of its
  % faces or edges. Every step strictly lowers the distance and there are
  % at most 2 (F + V) + 4 of them, so it never loops or hangs. Faces without
  % area are never crossed (a start on one goes straight to a lower corner).
  %
  % X (N-by-3) holds the points of the polyline, from the start to where it
  % ended; consecutive points lie on one face, so the path stays on the
  % surface. S (N-by-4) gives the same points as rows [f b1 b2 b3] (a face
  % holding the point and its barycentric coordinates there), so any of
  % them can serve as `from` or as a source of
  % meshdist_distances_from_points. status says where it ended:
  %   'source'     at distance 0 (a source vertex), or at one of the points
  %                given by 'Sources'
  %   'minimum'    at a vertex all of whose neighbours are higher: for a
  %                map from surface points, the lowest corner of a source's
  %                face (give the points as 'Sources' to end on them)
  %   'flat'       nothing around lowers the distance (a flat region)
  %   'unreached'  the start was never reached by the map (9999999 or more):
  %                the path is the start alone
  %   'steps'      the bound on the steps was reached (a safeguard; no map
  %                has been seen to need it)
  % 'Sources', points (rows like `from`, in the same form) are the surface
  % points the map was started from: in a face holding one of them the
  % path goes straight to the nearest, and ends there.
  %
  % Errors: meshdist:badArgumentCount, meshdist:badFaces,
  % meshdist:badFaceIndex, meshdist:badCoordinates, meshdist:badValues (D
  % not V real values, or NaN), meshdist:badPoints (`from` or 'Sources'
  % names no vertex, no face, or no point on its face), meshdist:badOption.
  %
  % Example:
  %   [F, x, y, z] = meshdist_read_mesh (meshdist_sample_mesh ());
  %   P = [x y z];
  %   D = meshdist_distances (F, P, 1);
  %   [X, S, status] = meshdist_path (F, P, D, 1500);
  %   len = sum (sqrt (sum (diff (X, 1, 1) .^ 2, 2)));   % close to D(1500)
  %
  % See also meshdist_path_between, meshdist_distances_from_points,
  % meshdist_distances.
  caller = 'meshdist_path';
  [F, x, y, z, rest] = mesh_call_arguments (caller, ...
      'usage: [X, S, status] = meshdist_path (F, x, y, z, D, from) or (F, P, D, from)', [{F}, varargin], 2);
  P = [x, y, z];
  V = numel (x);
  D = rest{1};
  if ~(isnumeric (D) && isreal (D) && (isvector (D) || isempty (D)) && numel (D) == V && ~any (isnan (D(:))))
    error ('meshdist:badValues', '%s: D must be one distance map, %d real values (no NaN), one per vertex', ...
           caller, V);
  end
  D = double (D(:));
  [cartesian, sources] = read_options (caller, rest(3:end));
  sourceFaces = zeros (0, 1);
  sourceB = zeros (0, 3);
  if ~isempty (sources)
    [sourceFaces, sourceB] = surface_points (caller, 'Sources', sources, F, P, cartesian);
  end
  [f, b, v] = path_start (caller, 'from', rest{2}, F, P, cartesian);
  if f == 0
    [X, S, status] = lone_vertex (P, D, v);
    return;
  end
  [X, S, status] = descend_distance_map (F, P, D, f, b, sourceFaces, sourceB);
end

function [cartesian, sources] = read_options (caller, options)
  [names, values] = name_value_pairs (caller, options);
  cartesian = false;
  sources = [];
  for k = 1:numel (names)
    [name, value] = deal (names{k}, values{k});
    switch lower (name)
      case 'coordinates'
        cartesian = coordinates_option (caller, value);
      case 'sources'
        sources = value;
      otherwise
        error ('meshdist:badOption', '%s: unknown option ''%s''; the options are Sources and Coordinates', ...
               caller, name);
    end
  end
end
