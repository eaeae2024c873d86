function [samples, d] = meshdist_farthest_samples (F, varargin)
  % Farthest-point sampling of the vertices of a triangle mesh by geodesic distance.
  %
  %   samples = meshdist_farthest_samples (F, x, y, z, k)
  %   samples = meshdist_farthest_samples (F, P, k)
  %   [samples, d] = meshdist_farthest_samples (..., 'First', v, 'Threads', n)
  %
  % F is the usual 1-based face matrix; the vertices are three vectors x, y,
  % z or the rows of a V-by-3 matrix P. samples is a row of k vertex
  % numbers: samples(1) is v (default 1), and each further sample is the
  % vertex farthest from those already chosen, its distance to them being
  % the least of their distance maps there (the lowest vertex number wins
  % a tie). A vertex the front never reaches from the chosen ones is at
  % 9999999, so every part of a mesh in several pieces gets a sample before
  % any part gets a second one. d (V-by-1) is the distance of every vertex
  % to the nearest sample.
  %
  % Each sample needs the map of the one before, so the maps are marched one
  % after another; 'Threads', n is passed on to every march (default: every
  % processor), and a single map runs on one of them. After the first
  % second, progress is printed at most once a second (a waitbar in the
  % GUI), and Ctrl-C stops the call between maps. The mesh is released
  % whatever happens.
  %
  % Errors: meshdist:badArgumentCount, meshdist:badOption, meshdist:badFaces,
  % meshdist:badFaceIndex, meshdist:badCoordinates, meshdist:badSampleCount
  % (k not a whole number in 0 ... V), meshdist:badSources (v names no
  % vertex), meshdist:badThreads.
  %
  % Example:
  %   [F, x, y, z] = meshdist_read_mesh (meshdist_sample_mesh ());
  %   P = [x y z];
  %   samples = meshdist_farthest_samples (F, P, 50);
  %
  % See also meshdist, meshdist_distance_matrix, meshdist_distances.
  [F, x, y, z, rest] = mesh_call_arguments ('meshdist_farthest_samples', ...
      'usage: samples = meshdist_farthest_samples (F, x, y, z, k) or (F, P, k)', [{F}, varargin], 1);
  k = rest{1};
  V = numel (x);
  if ~(isnumeric (k) && isscalar (k) && isreal (k) && k >= 0 && k <= V && k == fix (k))
    error ('meshdist:badSampleCount', ...
           'meshdist_farthest_samples: k must be a whole number of samples in 0 ... %d', V);
  end
  [first, threads] = read_options (rest(2:end), V);

  samples = zeros (1, k);
  d = Inf (V, 1);
  if k == 0
    return;
  end
  handle = meshdist ('init', int32 (F - 1), x, y, z);
  releaser = onCleanup (@() meshdist ('deinit', handle));
  p = work_progress ('start', 'meshdist_farthest_samples', k);
  closer = onCleanup (@() work_progress (p, 'close'));
  next = first;
  for i = 1:k
    samples(i) = next;
    d = min (d, meshdist ('march', handle, next, 'Threads', threads));
    [~, next] = max (d);
    p = work_progress (p, i);
  end
  p = work_progress (p, 'close');
end

function [first, threads] = read_options (options, V)
  if mod (numel (options), 2) ~= 0
    error ('meshdist:badArgumentCount', 'meshdist_farthest_samples: options come in name-value pairs');
  end
  first = 1;
  threads = nproc ();
  for k = 1:2:numel (options)
    [name, value] = deal (options{k}, options{k + 1});
    if ~(ischar (name) && isrow (name))
      error ('meshdist:badOption', 'meshdist_farthest_samples: option names must be text');
    end
    switch lower (name)
      case 'first'
        if ~(isnumeric (value) && isscalar (value) && isreal (value) && value >= 1 && value <= V ...
             && value == fix (value))
          error ('meshdist:badSources', ...
                 'meshdist_farthest_samples: First must be a vertex number, a whole number in 1 ... %d', V);
        end
        first = double (value);
      case 'threads'
        if ~(isnumeric (value) && isscalar (value) && isreal (value) && value >= 1 && value == fix (value))
          error ('meshdist:badThreads', 'meshdist_farthest_samples: Threads must be a whole number of at least 1');
        end
        threads = double (value);
      otherwise
        error ('meshdist:badOption', ...
               'meshdist_farthest_samples: unknown option ''%s''; the options are First and Threads', name);
    end
  end
end
