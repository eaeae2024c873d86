function [F, x, y, z] = meshdist_read_off (file)
  % Reads a triangle mesh from an OFF (Object File Format) file.
  %
  %   [F, x, y, z] = meshdist_read_off (file)
  %
  % F is an F-by-3 double matrix of
  % 1-based vertex numbers (the host's usual form), x, y, z are column
  % vectors. Comments ('#' to the line end) and blank lines are skipped;
  % extra values on a vertex or face line (colours, normals) are ignored.
  % A face with more than three corners is cut into a fan of triangles
  % around its first corner. A file with no faces ("OFF 0 0 0", or points
  % only) gives a 0-by-3 F, with the warning meshdist:noFaces when it has
  % vertices. A malformed file raises meshdist:badMeshFile naming the file
  % and the line.
  %
  % Example:
  %   [F, x, y, z] = meshdist_read_off (meshdist_sample_mesh ());
  %
  % See also meshdist_read_mesh.
  reader = 'meshdist_read_off';
  scan = scan_mesh_text (file, reader);
  lines = find (scan.tokens > 0);
  if isempty (lines)
    mesh_file_error (reader, file, 0, 'the file is empty');
  end

  % Header: a keyword such as OFF, COFF or NOFF, then the counts, either on
  % the same line or on the next one.
  [keyword, rest] = strtok (line_text (scan, lines(1)));
  if isempty (regexp (keyword, '^(ST)?C?N?OFF$', 'once'))
    mesh_file_error (reader, file, lines(1), ...
                     'expected the header OFF (or COFF, NOFF, CNOFF), found "%s"', keyword);
  end
  header = 1;
  if isempty (strtrim (rest))
    header = 2;
    if numel (lines) < 2
      mesh_file_error (reader, file, 0, 'the vertex and face counts are missing');
    end
    rest = line_text (scan, lines(2));
  end
  [counts, ~, msg] = sscanf (rest, '%f');
  if ~isempty (msg) || numel (counts) < 2 || numel (counts) > 3 || any (counts < 0) || any (counts ~= fix (counts))
    mesh_file_error (reader, file, lines(header), 'expected the counts "vertices faces [edges]"');
  end
  nv = counts(1);
  nf = counts(2);
  if numel (lines) < header + nv + nf
    mesh_file_error (reader, file, 0, ...
                     'the header announces %d vertices and %d faces, but only %d lines follow it', ...
                     nv, nf, numel (lines) - header);
  end
  vlines = lines(header + (1:nv));
  flines = lines(header + nv + (1:nf));

  % Vertices: at least three numbers per line. The usual file, exactly
  % three on every line, is read in one pass.
  V = [];
  if nv == 0
    V = zeros (0, 3);
  elseif all (scan.tokens(vlines) == 3)
    values = sscanf (scan.text(scan.first(vlines(1)):scan.last(vlines(end))), '%f');
    if numel (values) == 3 * nv
      V = reshape (values, 3, nv)';
    end
  end
  if isempty (V)
    V = zeros (nv, 3);
    for i = 1:nv
      [values, ~, msg] = sscanf (line_text (scan, vlines(i)), '%f');
      if numel (values) < 3 || ~isempty (msg)
        mesh_file_error (reader, file, vlines(i), 'expected the three coordinates of vertex %d', i);
      end
      V(i, :) = values(1:3)';
    end
  end

  % Faces: a corner count n and n 0-based vertex indices. Triangles on
  % lines of their own are read in one pass.
  F = [];
  face_line = flines(:);
  if nf == 0
    F = zeros (0, 3);
  elseif all (scan.tokens(flines) == 4)
    values = sscanf (scan.text(scan.first(flines(1)):scan.last(flines(end))), '%f');
    if numel (values) == 4 * nf && all (values(1:4:end) == 3)
      rows = reshape (values, 4, nf)';
      F = rows(:, 2:4);
    end
  end
  if isempty (F) && nf > 0
    pieces = cell (nf, 1);
    for i = 1:nf
      [row, ~, msg] = sscanf (line_text (scan, flines(i)), '%f');
      row = row';
      n = 0;
      if ~isempty (row)
        n = row(1);
      end
      if ~isempty (msg) || n < 3 || n ~= fix (n) || numel (row) < n + 1
        mesh_file_error (reader, file, flines(i), ...
                         'expected a face: a corner count of at least 3 and that many vertex indices');
      end
      corners = row(2:n+1);
      pieces{i} = [repmat(corners(1), n - 2, 1), corners(2:n-1)', corners(3:n)'];
    end
    F = vertcat (zeros (0, 3), pieces{:});
    face_line = repelem (flines(:), cellfun ('size', pieces, 1));
  end
  outside = F < 0 | F >= nv | F ~= fix (F);
  wrong = find (any (outside, 2), 1);
  if ~isempty (wrong)
    bad = F(wrong, outside(wrong, :));
    mesh_file_error (reader, file, face_line(wrong), ...
                     'vertex index %g is not one of 0 ... %d', bad(1), nv - 1);
  end
  F = F + 1;
  point_set_warning (reader, file, F, nv);
  x = V(:, 1);
  y = V(:, 2);
  z = V(:, 3);
end
