function [F, x, y, z] = meshdist_read_obj (file)
  % Reads a triangle mesh from a Wavefront OBJ file.
  %
  %   [F, x, y, z] = meshdist_read_obj (file)
  %
  % Only the "v" and "f" lines are read;
  % every other kind of line (vt, vn, g, o, s, usemtl, ...) is skipped. Face
  % corners may be written v, v/vt, v//vn or v/vt/vn; a negative v counts
  % back from the last vertex read so far. A face with more than three
  % corners is cut into a fan around its first corner. F is an F-by-3 double
  % matrix of 1-based vertex numbers, x, y, z are column vectors. A file
  % without "f" lines is a point set: F is 0-by-3, with the warning
  % meshdist:noFaces. A malformed file raises meshdist:badMeshFile naming
  % the file and the line.
  %
  % Example:
  %   file = [tempname() '.obj'];
  %   fid = fopen (file, 'w');
  %   fprintf (fid, 'v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n');
  %   fclose (fid);
  %   [F, x, y, z] = meshdist_read_obj (file)    % a square as two triangles
  %
  % See also meshdist_read_mesh.
  reader = 'meshdist_read_obj';
  scan = scan_mesh_text (file, reader);
  lines = find (scan.tokens > 0);
  if isempty (lines)
    mesh_file_error (reader, file, 0, 'the file is empty');
  end
  at = scan.keyword(lines);
  is_vertex = scan.text(at) == 'v' & isspace (scan.text(at + 1));
  is_face = scan.text(at) == 'f' & isspace (scan.text(at + 1));
  vlines = lines(is_vertex);
  flines = lines(is_face);
  nv = numel (vlines);
  nf = numel (flines);
  if nv == 0
    mesh_file_error (reader, file, 0, 'no vertices: no line starts with "v"');
  end
  % Vertices read before each face line: a negative number counts back from it.
  before = cumsum (is_vertex);
  vertices_before = before(is_face)';
  % The keywords blanked out, so that only numbers are left on v and f lines.
  text = scan.text;
  text(at(is_vertex | is_face)) = ' ';

  % Vertices: the usual file, exactly "v x y z" on every line, in one pass.
  V = [];
  if all (scan.tokens(vlines) == 4)
    values = sscanf (text(line_mask (scan, vlines)), '%f');
    if numel (values) == 3 * nv
      V = reshape (values, 3, nv)';
    end
  end
  if isempty (V)
    V = zeros (nv, 3);
    for i = 1:nv
      [values, ~, msg] = sscanf (text(scan.first(vlines(i)):scan.last(vlines(i))), '%f');
      if numel (values) < 3 || ~isempty (msg)
        mesh_file_error (reader, file, vlines(i), 'expected "v x y z"');
      end
      V(i, :) = values(1:3)';
    end
  end

  % Faces: triangles in one pass; only the vertex number before a slash counts.
  F = [];
  if nf == 0
    F = zeros (0, 3);
  elseif all (scan.tokens(flines) == 4)
    values = sscanf (without_slash_parts (text(line_mask (scan, flines))), '%f');
    if numel (values) == 3 * nf
      F = reshape (values, 3, nf)';
      counted_back = F < 0;
      offsets = repmat (vertices_before + 1, 1, 3);
      F(counted_back) = F(counted_back) + offsets(counted_back);
      if any (F(:) < 1 | F(:) > nv | F(:) ~= fix (F(:)))
        F = [];   % some line is wrong: the line-by-line pass names it
      end
    end
  end
  if isempty (F) && nf > 0
    pieces = cell (nf, 1);
    for j = 1:nf
      tokens = regexp (text(scan.first(flines(j)):scan.last(flines(j))), '\S+', 'match');
      corners = str2double (regexprep (tokens, '/.*$', ''));
      if numel (corners) < 3 || any (isnan (corners)) || any (corners ~= fix (corners)) || any (corners == 0)
        mesh_file_error (reader, file, flines(j), ...
                         'expected "f" and at least three vertex numbers (v, v/vt, v//vn or v/vt/vn), nonzero integers');
      end
      counted_back = corners < 0;
      corners(counted_back) = corners(counted_back) + vertices_before(j) + 1;
      wrong = find (corners < 1 | corners > nv, 1);
      if ~isempty (wrong)
        mesh_file_error (reader, file, flines(j), 'vertex number %s names no vertex (the file has %d)', ...
                         tokens{wrong}, nv);
      end
      n = numel (corners);
      pieces{j} = [repmat(corners(1), n - 2, 1), corners(2:n-1)', corners(3:n)'];
    end
    F = vertcat (zeros (0, 3), pieces{:});
  end
  point_set_warning (reader, file, F, nv);
  x = V(:, 1);
  y = V(:, 2);
  z = V(:, 3);
end

function text = without_slash_parts (text)
  % Blanks every slash and what follows it up to the next blank, leaving
  % only the vertex number of each corner written v/vt, v//vn or v/vt/vn.
  blank = isspace (text);
  slashes = cumsum (text == '/');
  token = cumsum (blank);                  % which blank-separated piece
  at_last_blank = [0, slashes(blank)];
  inside = slashes - at_last_blank(token + 1) > 0 & ~blank;
  text(inside) = ' ';
end
