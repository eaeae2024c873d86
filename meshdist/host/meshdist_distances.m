function D = meshdist_distances (F, varargin)
  % Geodesic distance maps on a triangle mesh in one call (build, march, release).
  %
  %   D = meshdist_distances (F, x, y, z, sources)
  %   D = meshdist_distances (F, P, sources)
  %   D = meshdist_distances (..., 'ChunkSize', n)
  %
  % F is the usual 1-based face matrix (F-by-3, whole numbers 1 ... V); the
  % vertices are three vectors x, y, z of V values or the rows of a V-by-3
  % matrix P. `sources` is read exactly as meshdist ('march', ...) reads it:
  % one row of 1-based source vertex numbers (a fraction is cut toward zero
  % after subtracting 1), each giving its own column that is 0 at its
  % source; or a V-row matrix of initial distances, one map per column.
  % D is V-by-K; 9999999 marks vertices the front never reached.
  %
  % Many sources are marched in chunks of n columns (by default chunks of
  % equal size, at least 64 columns and with 'Threads', t at least 8 per
  % thread and a multiple of the threads that start, so that the helper
  % keeps the speed-up of the raw call): after the
  % first second, progress is printed at most once a second (a waitbar in
  % the GUI), and Ctrl-C stops the call between chunks. The mesh is released
  % whatever happens. Any other name-value pair is passed on to "march".
  %
  % Errors: meshdist:badArgumentCount, meshdist:badFaces,
  % meshdist:badFaceIndex, meshdist:badCoordinates (also for a NaN or Inf
  % coordinate, naming the first such vertex), and the errors of
  % meshdist itself (meshdist:badSources, meshdist:badInitialValues, ...).
  %
  % Example:
  %   [F, x, y, z] = meshdist_read_mesh (meshdist_sample_mesh ());
  %   P = [x y z];
  %   D = meshdist_distances (F, P, [1 100]);
  %
  % See also meshdist, meshdist_distance_to_set, meshdist_plot.
  [F, x, y, z, rest] = mesh_call_arguments ('meshdist_distances', ...
      'usage: D = meshdist_distances (F, x, y, z, sources) or (F, P, sources)', [{F}, varargin], 1);
  sources = rest{1};
  [chunkSize, marchOptions] = chunk_option ('meshdist_distances', rest(2:end), []);
  if isempty (chunkSize)
    % Chunks of at least 64 columns and 8 per thread, of equal size, each a
    % whole number of rounds over the threads: no chunk leaves threads idle
    % but the last round of the last one.
    threads = threads_option (marchOptions);
    chunks = max (1, floor (size (sources, 2) / max (64, 8 * threads)));
    chunkSize = threads * ceil (size (sources, 2) / chunks / threads);
  end

  handle = meshdist ('init', int32 (F - 1), x, y, z);
  releaser = onCleanup (@() meshdist ('deinit', handle));
  D = march_in_chunks (handle, sources, chunkSize, 'meshdist_distances', marchOptions);
end

function threads = threads_option (options)
  % The thread count "march" will use: the last valid 'Threads' value (an
  % invalid one is left for "march" to report), 1 without the option.
  threads = 1;
  for k = 1:2:numel (options) - 1
    value = options{k + 1};
    if strcmpi (options{k}, 'Threads') && isnumeric (value) && isscalar (value) && isreal (value) ...
       && value >= 1 && value == fix (value)
      threads = min (double (value), nproc ());
    end
  end
end
