function D = meshdist_distances (F, x, y, z, sources)
  % D = meshdist_distances (F, x, y, z, sources)
  %
  % Geodesic distance maps in one call: builds the mesh from the usual
  % 1-based face matrix F (F-by-3, whole numbers 1 ... V) and the vertex
  % coordinates x, y, z (vectors of V values), marches once from every
  % source vertex (1-based vertex numbers) and releases the mesh, also when
  % something fails. D is V-by-numel(sources); column k is the distance
  % from sources(k), 9999999 where a vertex cannot be reached.
  if nargin ~= 5
    error ('meshdist:badArgumentCount', 'usage: D = meshdist_distances (F, x, y, z, sources)');
  end
  if ~(isnumeric (F) && isreal (F) && ismatrix (F) && size (F, 2) == 3)
    error ('meshdist:badFaces', 'meshdist_distances: F must be an F-by-3 matrix of 1-based vertex numbers');
  end
  V = numel (x);
  if ~(isvector (x) || isempty (x)) || numel (y) ~= V || numel (z) ~= V
    error ('meshdist:badCoordinates', 'meshdist_distances: x, y and z must be vectors of one length V');
  end
  F = double (F);
  if any (F(:) < 1 | F(:) > V | F(:) ~= fix (F(:)))
    [row, ~] = find (F < 1 | F > V | F ~= fix (F), 1);
    error ('meshdist:badFaceIndex', ...
           'meshdist_distances: face row %d names a vertex outside 1 ... %d (F is 1-based here)', row, V);
  end
  if ~(isnumeric (sources) && isreal (sources) && (isvector (sources) || isempty (sources)))
    error ('meshdist:badSources', 'meshdist_distances: sources must be a vector of 1-based vertex numbers');
  end
  sources = double (sources(:)');
  if any (sources < 1 | sources > V | sources ~= fix (sources))
    error ('meshdist:badSources', 'meshdist_distances: every source must be a vertex number in 1 ... %d', V);
  end

  handle = meshdist ('init', int32 (F - 1), double (x(:)), double (y(:)), double (z(:)));
  releaser = onCleanup (@() meshdist ('deinit', handle));
  D = meshdist ('march', handle, sources);
end
