function D = meshdist_distances_from_points (F, varargin)
  % Geodesic distance maps from points inside faces (surface points), not only from vertices.
  %
  %   D = meshdist_distances_from_points (F, x, y, z, points)
  %   D = meshdist_distances_from_points (F, P, points)
  %   D = meshdist_distances_from_points (..., 'Each', true, 'Coordinates', form, 'Threads', n)
  %
  % F is the 1-based face matrix, the vertices are x, y, z or the rows of a
  % V-by-3 matrix P. `points` has one row [f b1 b2 b3] per surface point:
  % face f and barycentric coordinates in it (non-negative and summing to 1,
  % within 1e-9). With 'Coordinates', 'cartesian' the rows are [f x y z],
  % a 3-D point on face f (at most 1e-6 of the face's longest edge off its
  % plane, and inside the face).
  %
  % The march starts through the initial-distance form of "march": every
  % corner of a point's face starts at its straight-line distance from the
  % point, every other vertex far. A point at a corner (a coordinate 1)
  % starts that vertex alone at 0, so its map is the vertex's own map.
  % D is V-by-1, the distance to the nearest of the points (each vertex
  % starts at the least of its values), or with 'Each', true V-by-K, one
  % map per point; 9999999 marks vertices no point reaches. 'Threads', n
  % runs the maps of 'Each' on n threads. The mesh is built and released
  % within the call.
  %
  % Errors: meshdist:badArgumentCount, meshdist:badFaces,
  % meshdist:badFaceIndex, meshdist:badCoordinates, meshdist:badPoints (a
  % row names no face, has coordinates that are not finite, do not sum to
  % 1 or are negative, or a 3-D point is off its face), meshdist:badOption,
  % meshdist:badThreads.
  %
  % Example:
  %   [F, x, y, z] = meshdist_read_mesh (meshdist_sample_mesh ());
  %   P = [x y z];
  %   points = [10, 1/3, 1/3, 1/3; 2000, 0.5, 0.5, 0];    % a face centre, an edge midpoint
  %   d = meshdist_distances_from_points (F, P, points);  % to the nearer of the two
  %   D = meshdist_distances_from_points (F, P, points, 'Each', true);   % V-by-2
  %
  % See also meshdist_path, meshdist_path_between, meshdist_distance_to_set.
  caller = 'meshdist_distances_from_points';
  [F, x, y, z, rest] = mesh_call_arguments (caller, ...
      'usage: D = meshdist_distances_from_points (F, x, y, z, points) or (F, P, points)', [{F}, varargin], 1);
  P = [x, y, z];
  [each, cartesian, threads] = read_options (caller, rest(2:end));
  [faces, B] = surface_points (caller, 'points', rest{1}, F, P, cartesian);
  D0 = point_initial_values (F, P, faces, B, each);
  if numel (x) == 1
    % One row would be read as source numbers; the only vertex is every point.
    D = zeros (size (D0));
    return;
  end
  handle = meshdist ('init', int32 (F - 1), x, y, z);
  releaser = onCleanup (@() meshdist ('deinit', handle));
  D = meshdist ('march', handle, D0, 'Threads', threads);
end

function [each, cartesian, threads] = read_options (caller, options)
  [names, values] = name_value_pairs (caller, options);
  each = false;
  cartesian = false;
  threads = 1;
  for k = 1:numel (names)
    [name, value] = deal (names{k}, values{k});
    switch lower (name)
      case 'each'
        if ~((islogical (value) || isnumeric (value)) && isscalar (value) && isreal (value) ...
             && (value == 0 || value == 1))
          error ('meshdist:badOption', '%s: Each must be true or false', caller);
        end
        each = logical (value);
      case 'coordinates'
        cartesian = coordinates_option (caller, value);
      case 'threads'
        if ~(isnumeric (value) && isscalar (value) && isreal (value) && value >= 1 && value == fix (value))
          error ('meshdist:badThreads', '%s: Threads must be a whole number of at least 1', caller);
        end
        threads = double (value);
      otherwise
        error ('meshdist:badOption', '%s: unknown option ''%s''; the options are Each, Coordinates and Threads', ...
               caller, name);
    end
  end
end
