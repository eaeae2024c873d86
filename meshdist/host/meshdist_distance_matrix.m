function D = meshdist_distance_matrix (F, varargin)
  % Geodesic distances among sample vertices of a triangle mesh (K-by-K).
  %
  %   D = meshdist_distance_matrix (F, x, y, z, samples)
  %   D = meshdist_distance_matrix (F, P, samples)
  %   D = meshdist_distance_matrix (..., 'Symmetric', true)
  %   D = meshdist_distance_matrix (..., 'Threads', n, 'ChunkSize', c)
  %
  % F is the usual 1-based face matrix; the vertices are three vectors x, y,
  % z or the rows of a V-by-3 matrix P. `samples` holds K 1-based vertex
  % numbers. D(i, k) is the distance from samples(k) to samples(i): column k
  % is row samples of the map from samples(k), exactly as
  %   meshdist ('march', h, samples, 'Targets', samples)
  % gives it, without ever holding a V-row map.
  % (Python's meshdist.distance_matrix gives the transpose, D[k, i] from
  % samples[k] to samples[i]: there each map is a row, contiguous in C order.)
  %
  % First-order fast marching is not symmetric: D(i, k) and D(k, i) differ
  % slightly (by the scheme's error, which shrinks with the edge length).
  % With 'Symmetric', true the result is their mean, (D + D') / 2.
  %
  % The maps run on n threads (default: every processor, nproc ()), in
  % chunks of c sources (default 8 per thread): after the first second,
  % progress is printed at most once a second (a waitbar in the GUI), and
  % Ctrl-C stops the call between chunks. Each thread holds 28 bytes per
  % vertex while it marches; the mesh is released whatever happens.
  %
  % Errors: meshdist:badArgumentCount, meshdist:badOption, meshdist:badFaces,
  % meshdist:badFaceIndex, meshdist:badCoordinates, meshdist:badSources
  % (a sample names no vertex), meshdist:badThreads.
  %
  % Example:
  %   [F, P] = meshdist_read_mesh ('bumpy_torus.off');
  %   samples = meshdist_farthest_samples (F, P, 100);
  %   D = meshdist_distance_matrix (F, P, samples, 'Symmetric', true);
  %
  % See also meshdist, meshdist_farthest_samples, meshdist_distances.
  usage = 'usage: D = meshdist_distance_matrix (F, x, y, z, samples) or (F, P, samples)';
  if nargin < 3
    error ('meshdist:badArgumentCount', usage);
  end
  [F, x, y, z, rest] = mesh_arguments ('meshdist_distance_matrix', [{F}, varargin]);
  if isempty (rest)
    error ('meshdist:badArgumentCount', usage);
  end
  samples = rest{1};
  [symmetric, threads, chunkSize] = read_options (rest(2:end));
  V = numel (x);
  if ~(isnumeric (samples) && isreal (samples) && (isvector (samples) || isempty (samples)) ...
       && all (samples(:) >= 1 & samples(:) <= V & samples(:) == fix (samples(:))))
    error ('meshdist:badSources', ...
           'meshdist_distance_matrix: samples must be a vector of vertex numbers, whole numbers in 1 ... %d', V);
  end
  samples = double (samples(:)');
  if isempty (chunkSize)
    chunkSize = 8 * threads;
  end

  handle = meshdist ('init', int32 (F - 1), x, y, z);
  releaser = onCleanup (@() meshdist ('deinit', handle));
  D = march_in_chunks (handle, samples, chunkSize, 'meshdist_distance_matrix', ...
                       {'Threads', threads, 'Targets', samples});
  D = reshape (D, numel (samples), numel (samples));
  if symmetric
    D = (D + D') / 2;
  end
end

function [symmetric, threads, chunkSize] = read_options (options)
  if mod (numel (options), 2) ~= 0
    error ('meshdist:badArgumentCount', 'meshdist_distance_matrix: options come in name-value pairs');
  end
  symmetric = false;
  threads = nproc ();
  chunkSize = [];
  for k = 1:2:numel (options)
    [name, value] = deal (options{k}, options{k + 1});
    if ~(ischar (name) && isrow (name))
      error ('meshdist:badOption', 'meshdist_distance_matrix: option names must be text');
    end
    switch lower (name)
      case 'symmetric'
        if ~((islogical (value) || isnumeric (value)) && isscalar (value) && isreal (value) ...
             && (value == 0 || value == 1))
          error ('meshdist:badOption', 'meshdist_distance_matrix: Symmetric must be true or false');
        end
        symmetric = logical (value);
      case 'threads'
        if ~(isnumeric (value) && isscalar (value) && isreal (value) && value >= 1 && value == fix (value))
          error ('meshdist:badThreads', 'meshdist_distance_matrix: Threads must be a whole number of at least 1');
        end
        threads = double (value);
      case 'chunksize'
        if ~(isnumeric (value) && isscalar (value) && isreal (value) && value >= 1 && value == fix (value))
          error ('meshdist:badOption', 'meshdist_distance_matrix: ChunkSize must be a whole number of at least 1');
        end
        chunkSize = double (value);
      otherwise
        error ('meshdist:badOption', ...
               'meshdist_distance_matrix: unknown option ''%s''; the options are Symmetric, Threads and ChunkSize', ...
               name);
    end
  end
end
