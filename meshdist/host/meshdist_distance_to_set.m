function d = meshdist_distance_to_set (F, varargin)
  % Geodesic distance from every vertex to the nearest of a set of source vertices.
  %
  %   d = meshdist_distance_to_set (F, x, y, z, sources)
  %   d = meshdist_distance_to_set (F, P, sources)
  %
  % One map for the whole set: the front starts from every source at once
  % (at distance 0), through the initial-distance form of "march", so the
  % cost is that of one map however many sources there are. F is the
  % 1-based face matrix (F-by-3), the vertices are x, y, z or the rows of a
  % V-by-3 matrix P, and `sources` holds 1-based vertex numbers (whole
  % numbers 1 ... V; repeats do no harm). d is a V-by-1 column; 9999999
  % marks vertices that no source reaches. The mesh is built and released
  % within the call.
  %
  % Errors: meshdist:badArgumentCount, meshdist:badFaces,
  % meshdist:badFaceIndex, meshdist:badCoordinates, meshdist:badSources.
  %
  % Example:
  %   [F, x, y, z] = meshdist_read_mesh (meshdist_sample_mesh ());
  %   d = meshdist_distance_to_set (F, [x y z], [1 500 1000]);
  %
  % See also meshdist_distances, meshdist.
  [F, x, y, z, rest] = mesh_call_arguments ('meshdist_distance_to_set', ...
      'usage: d = meshdist_distance_to_set (F, x, y, z, sources) or (F, P, sources)', [{F}, varargin], 1, 1);
  sources = rest{1};
  V = numel (x);
  if ~(isnumeric (sources) && isreal (sources) && ~isempty (sources) ...
       && all (sources(:) >= 1 & sources(:) <= V & sources(:) == fix (sources(:))))
    error ('meshdist:badSources', ...
           'meshdist_distance_to_set: sources must be vertex numbers, whole numbers in 1 ... %d', V);
  end
  if V == 1
    % One row would be read as source numbers: the only vertex is a source.
    d = 0;
    return;
  end
  d0 = Inf (V, 1);
  d0(sources) = 0;
  handle = meshdist ('init', int32 (F - 1), x, y, z);
  releaser = onCleanup (@() meshdist ('deinit', handle));
  d = meshdist ('march', handle, d0);
end
