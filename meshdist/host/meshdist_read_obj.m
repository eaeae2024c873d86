function [F, x, y, z] = meshdist_read_obj (file)
  % [F, x, y, z] = meshdist_read_obj (file)
  %
  % Reads a triangle mesh from a Wavefront OBJ file: the "v" and "f" lines;
  % every other kind of line (vt, vn, g, o, s, usemtl, ...) is skipped. Face
  % corners may be written v, v/vt, v//vn or v/vt/vn; a negative v counts
  % back from the last vertex read so far. A face with more than three
  % corners is cut into a fan around its first corner. F is an F-by-3 double
  % matrix of 1-based vertex numbers, x, y, z are column vectors. A malformed
  % file raises meshdist:badMeshFile naming the file and the line.
  reader = 'meshdist_read_obj';
  [lines, numbers] = read_text_lines (file, reader);
  keyword = regexp (lines, '^\S+', 'match', 'once');
  isVertex = strcmp (keyword, 'v');
  isFace = strcmp (keyword, 'f');
  % Vertices read before each line: a negative index counts back from it.
  verticesBefore = cumsum ([0, isVertex(1:end-1)]);

  vlines = regexprep (lines(isVertex), '^v\s+', '');
  nv = numel (vlines);
  V = sscanf (strjoin (vlines, ' '), '%f');
  if numel (V) == 3 * nv
    V = reshape (V, 3, nv)';
  else
    V = zeros (nv, 3);
    vnumbers = numbers(isVertex);
    for i = 1:nv
      [values, ~, msg] = sscanf (vlines{i}, '%f');
      if numel (values) < 3 || ~isempty (msg)
        mesh_file_error (reader, file, vnumbers(i), 'expected "v x y z"');
      end
      V(i, :) = values(1:3)';
    end
  end

  faceRows = find (isFace);
  nf = numel (faceRows);
  % Common case first: every face a triangle; slashes and what follows
  % them (texture and normal numbers) dropped.
  flines = regexprep (lines(faceRows), '^f\s+', '');
  corners = sscanf (strjoin (regexprep (flines, '/\S*', ''), ' '), '%f');
  F = [];
  if numel (corners) == 3 * nf && all (cellfun (@numel, regexp (flines, '\S+')) == 3)
    F = reshape (corners, 3, nf)';
    if any (F(:) == 0 | F(:) ~= fix (F(:)))
      F = [];
    else
      offsets = repmat (verticesBefore(faceRows)' + 1, 1, 3);
      F(F < 0) = F(F < 0) + offsets(F < 0);
      if any (F(:) < 1 | F(:) > nv)
        F = [];
      end
    end
  end
  if isempty (F) && nf > 0
    % Polygons or a malformed line: line by line, to name the line.
    pieces = cell (nf, 1);
    for j = 1:nf
      r = faceRows(j);
      tokens = regexp (flines{j}, '\S+', 'match');
      % Only the vertex number before the first slash counts.
      corners = str2double (regexprep (tokens, '/.*$', ''));
      if numel (corners) < 3 || any (isnan (corners)) || any (corners ~= fix (corners)) || any (corners == 0)
        mesh_file_error (reader, file, numbers(r), ...
                         'expected "f" and at least three vertex numbers (v, v/vt, v//vn or v/vt/vn), nonzero integers');
      end
      negative = corners < 0;
      corners(negative) = corners(negative) + verticesBefore(r) + 1;
      wrong = find (corners < 1 | corners > nv, 1);
      if ~isempty (wrong)
        mesh_file_error (reader, file, numbers(r), 'vertex number %s names no vertex (the file has %d)', ...
                         tokens{wrong}, nv);
      end
      n = numel (corners);
      pieces{j} = [repmat(corners(1), n - 2, 1), corners(2:n-1)', corners(3:n)'];
    end
    F = vertcat (zeros (0, 3), pieces{:});
  elseif nf == 0
    F = zeros (0, 3);
  end
  x = V(:, 1);
  y = V(:, 2);
  z = V(:, 3);
end
