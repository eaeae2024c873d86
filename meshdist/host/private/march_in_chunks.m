function D = march_in_chunks (handle, sources, chunkSize, label, marchOptions)
  % Many distance maps on one built mesh, a chunk of columns per "march" call.
  %
  %   D = march_in_chunks (handle, sources, chunkSize, label, marchOptions)
  %
  % Calls meshdist ('march', handle, sources(:, chunk), marchOptions{:}) for
  % consecutive chunks of at most chunkSize columns of `sources` (a row of
  % 1-based source vertices, or a V-row matrix of initial distances) and
  % joins the columns in order. The result has as many rows as the first
  % chunk returns (V, or the number of targets where an option picks them).
  % marchOptions is a cell array of extra "march" arguments ({} by default).
  % An error about the sources names them as the helper's own argument
  % `sources`, counting columns over all chunks.
  % Progress is reported through work_progress under `label`. Ctrl-C takes
  % effect between chunks: the call ends there, the progress report is
  % closed, and the caller's onCleanup releases its mesh.
  if nargin < 5
    marchOptions = {};
  end
  count = size (sources, 2);
  if count == 0
    try
      D = meshdist ('march', handle, sources, marchOptions{:});
    catch err
      rethrow_as_helper (err, label, 0);
    end
    return;
  end
  chunkSize = max (1, floor (chunkSize));
  p = work_progress ('start', label, count);
  closer = onCleanup (@() work_progress (p, 'close'));
  D = [];
  for first = 1:chunkSize:count
    columns = first:min (count, first + chunkSize - 1);
    try
      part = meshdist ('march', handle, sources(:, columns), marchOptions{:});
    catch err
      rethrow_as_helper (err, label, first - 1);
    end
    if numel (columns) == count
      D = part;   % a single chunk is the result as it stands
    else
      if first == 1
        D = zeros (size (part, 1), count);
      end
      D(:, columns) = part;
    end
    p = work_progress (p, columns(end));
  end
  p = work_progress (p, 'close');
end

function rethrow_as_helper (err, label, offset)
  % "meshdist: march: ... (column c of argument 3)" of one chunk becomes
  % "label: ... (column offset + c of sources)".
  if ~any (strcmp (err.identifier, {'meshdist:badSources', 'meshdist:badInitialValues'}))
    rethrow (err);
  end
  text = regexprep (err.message, '^meshdist: march: ', '');
  [tokens, parts] = regexp (text, 'column (\d+) of argument 3', 'tokens', 'split', 'once');
  if ~isempty (tokens)
    text = sprintf ('%scolumn %d of sources%s', parts{1}, offset + str2double (tokens{1}), parts{2});
  end
  text = strrep (text, 'argument 3', 'sources');
  error (err.identifier, '%s: %s', label, text);
end
