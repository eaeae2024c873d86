function [F, x, y, z] = meshdist_read_off (file)
  % [F, x, y, z] = meshdist_read_off (file)
  %
  % Reads a triangle mesh from an OFF file. F is an F-by-3 double matrix of
  % 1-based vertex numbers (the host's usual form), x, y, z are column
  % vectors. Comments ('#' to the line end) and blank lines are skipped;
  % extra values on a vertex or face line (colours, normals) are ignored.
  % A face with more than three corners is cut into a fan of triangles
  % around its first corner. A malformed file raises meshdist:badMeshFile
  % naming the file and the line.
  reader = 'meshdist_read_off';
  [lines, numbers] = read_text_lines (file, reader);
  if isempty (lines)
    mesh_file_error (reader, file, 0, 'the file is empty');
  end

  % Header: a keyword such as OFF, COFF or NOFF, then the counts, either on
  % the same line or on the next one.
  [keyword, rest] = strtok (lines{1});
  if isempty (regexp (keyword, '^(ST)?C?N?OFF$', 'once'))
    mesh_file_error (reader, file, numbers(1), ...
                     'expected the header OFF (or COFF, NOFF, CNOFF), found "%s"', keyword);
  end
  k = 1;
  counts = sscanf (rest, '%f')';
  if isempty (counts)
    k = 2;
    if numel (lines) < 2
      mesh_file_error (reader, file, 0, 'the vertex and face counts are missing');
    end
    counts = sscanf (lines{2}, '%f')';
  end
  if numel (counts) < 2 || any (counts(1:2) < 0) || any (counts(1:2) ~= fix (counts(1:2)))
    mesh_file_error (reader, file, numbers(k), 'expected the counts "vertices faces [edges]"');
  end
  nv = counts(1);
  nf = counts(2);
  if numel (lines) < k + nv + nf
    mesh_file_error (reader, file, 0, ...
                     'the header announces %d vertices and %d faces, but only %d lines follow it', ...
                     nv, nf, numel (lines) - k);
  end

  % Vertices: at least three numbers per line; the common case in one read.
  vlines = lines(k + (1:nv));
  V = sscanf (strjoin (vlines, ' '), '%f');
  if numel (V) == 3 * nv
    V = reshape (V, 3, nv)';
  else
    V = zeros (nv, 3);
    for i = 1:nv
      [values, ~, msg] = sscanf (vlines{i}, '%f');
      if numel (values) < 3 || ~isempty (msg)
        mesh_file_error (reader, file, numbers(k + i), 'expected the three coordinates of vertex %d', i);
      end
      V(i, :) = values(1:3)';
    end
  end

  % Faces: a corner count n and n 0-based vertex indices.
  flines = lines(k + nv + (1:nf));
  values = sscanf (strjoin (flines, ' '), '%f');
  if numel (values) == 4 * nf && all (values(1:4:end) == 3)
    rows = reshape (values, 4, nf)';
    F = rows(:, 2:4);
  else
    pieces = cell (nf, 1);
    for i = 1:nf
      [row, ~, msg] = sscanf (flines{i}, '%f');
      row = row';
      n = 0;
      if ~isempty (row)
        n = row(1);
      end
      if ~isempty (msg) || n < 3 || n ~= fix (n) || numel (row) < n + 1
        mesh_file_error (reader, file, numbers(k + nv + i), ...
                         'expected a face: a corner count of at least 3 and that many vertex indices');
      end
      corners = row(2:n+1);
      pieces{i} = [repmat(corners(1), n - 2, 1), corners(2:n-1)', corners(3:n)'];
    end
    F = vertcat (zeros (0, 3), pieces{:});
    faceLine = repelem ((1:nf)', cellfun (@rows_of, pieces));
  end
  wrong = find (any (F < 0 | F >= nv | F ~= fix (F), 2), 1);
  if ~isempty (wrong)
    if exist ('faceLine', 'var')
      i = faceLine(wrong);
    else
      i = wrong;
    end
    bad = F(wrong, :);
    bad = bad(bad < 0 | bad >= nv | bad ~= fix (bad));
    mesh_file_error (reader, file, numbers(k + nv + i), ...
                     'vertex index %g is not one of 0 ... %d', bad(1), nv - 1);
  end
  F = F + 1;
  x = V(:, 1);
  y = V(:, 2);
  z = V(:, 3);
end

function n = rows_of (a)
  n = size (a, 1);
end
