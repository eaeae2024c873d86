function [F, x, y, z] = meshdist_read_stl (file)
  % Reads a triangle mesh from an STL file, joining corners that coincide.
  %
  %   [F, x, y, z] = meshdist_read_stl (file)
  %
  % ASCII ("solid ... facet ... vertex x y z ... endsolid") and binary STL
  % files are read; a file whose size is 84 + 50 n bytes for the triangle
  % count n stored at byte 80 is binary, even when it begins with "solid".
  % STL stores every triangle with its own three corners: corners with
  % identical coordinates are joined into one vertex (numbered in the order
  % they first appear), so that the surface is connected, and a triangle
  % left with fewer than three distinct corners is dropped (a file left with
  % none is refused). F is an F-by-3
  % double matrix of 1-based vertex numbers, x, y, z are column vectors. A
  % malformed file raises meshdist:badMeshFile naming the file and the line
  % (ASCII) or the byte offset (binary).
  %
  % Example:
  %   file = [tempname() '.stl'];
  %   fid = fopen (file, 'w');
  %   fprintf (fid, ['solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n' ...
  %                  'vertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid t\n']);
  %   fclose (fid);
  %   [F, x, y, z] = meshdist_read_stl (file)
  %
  % See also meshdist_read_mesh.
  reader = 'meshdist_read_stl';
  bytes = read_mesh_file (file, reader);

  binary = false;
  if numel (bytes) >= 84
    n = double (typecast (bytes(81:84), 'uint32'));
    binary = numel (bytes) == 84 + 50 * n;
  end
  if binary
    block = reshape (bytes(85:end), 50, n);
    corners = double (typecast (reshape (block(13:48, :), 1, []), 'single'));
    corners = reshape (corners, 3, [])';
  else
    if numel (bytes) < 5 || ~strcmpi (char (bytes(1:5)), 'solid')
      if numel (bytes) >= 84
        error ('meshdist:badMeshFile', ...
               '%s: %s: byte 80: not ASCII STL, and as binary STL %d triangles need %d bytes, the file has %d', ...
               reader, file, n, 84 + 50 * n, numel (bytes));
      end
      mesh_file_error (reader, file, 1, 'expected "solid" (ASCII STL) or a binary STL of at least 84 bytes');
    end
    corners = read_ascii (file, reader);
  end
  % Corners with the same coordinates become one vertex, numbered in the
  % order of first appearance.
  [~, first, joined] = unique (corners, 'rows', 'first');
  [~, order] = sort (first);
  rank = zeros (numel (first), 1);
  rank(order) = 1:numel (first);
  P = corners(first(order), :);
  F = reshape (rank(joined), 3, [])';
  if isempty (F)
    F = zeros (0, 3);
    P = zeros (0, 3);
  end
  triangles = rows (F);
  F = F(F(:, 1) ~= F(:, 2) & F(:, 2) ~= F(:, 3) & F(:, 3) ~= F(:, 1), :);
  if triangles > 0 && isempty (F)
    mesh_file_error (reader, file, 0, 'none of its %d triangles has three distinct corners', triangles);
  end
  x = P(:, 1);
  y = P(:, 2);
  z = P(:, 3);
end

function corners = read_ascii (file, reader)
  % The corners of an ASCII STL in order: three "vertex x y z" lines per facet.
  scan = scan_mesh_text (file, reader);
  lines = find (scan.tokens > 0);
  at = scan.keyword(lines);
  word = scan.text(min (at(:) + (0:5), numel (scan.text)));
  starts_vertex = reshape (all (lower (reshape (word, [], 6)) == 'vertex', 2), 1, []);
  vlines = lines(starts_vertex);
  if mod (numel (vlines), 3) ~= 0
    mesh_file_error (reader, file, vlines(end), ...
                     'the file has %d vertex lines, not three for every facet', numel (vlines));
  end
  text = scan.text;
  keyword = at(starts_vertex);
  for k = 0:5
    text(keyword + k) = ' ';
  end
  corners = [];
  if all (scan.tokens(vlines) == 4) && ~isempty (vlines)
    values = sscanf (text(line_mask (scan, vlines)), '%f');
    if numel (values) == 3 * numel (vlines)
      corners = reshape (values, 3, [])';
    end
  end
  if isempty (corners)
    corners = zeros (numel (vlines), 3);
    for i = 1:numel (vlines)
      [values, ~, msg] = sscanf (text(scan.first(vlines(i)):scan.last(vlines(i))), '%f');
      if numel (values) ~= 3 || ~isempty (msg)
        mesh_file_error (reader, file, vlines(i), 'expected "vertex x y z"');
      end
      corners(i, :) = values';
    end
  end
end
