function [F, x, y, z] = meshdist_read_ply (file)
  % Reads a triangle mesh from a PLY (Stanford polygon) file.
  %
  %   [F, x, y, z] = meshdist_read_ply (file)
  %
  % ASCII, binary little-endian and binary big-endian files are read. Of the
  % elements only "vertex" (its x, y and z properties) and "face" (its
  % vertex_indices or vertex_index list) are used; other elements and
  % properties (normals, colours, texture coordinates, edges, materials)
  % are skipped. A face with more than three corners is cut into a fan of
  % triangles around its first corner. F is an F-by-3 double matrix of
  % 1-based vertex numbers, x, y, z are column vectors. A file without a
  % "face" element is a point set: F is 0-by-3, with the warning
  % meshdist:noFaces; but one that holds lists in an element of another
  % name (a misspelt "faces") is refused as malformed. A malformed file
  % raises meshdist:badMeshFile naming the file and the line (ASCII and
  % the header) or the byte offset (binary).
  %
  % Example:
  %   file = [tempname() '.ply'];
  %   fid = fopen (file, 'w');
  %   fprintf (fid, ['ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n' ...
  %                  'property float y\nproperty float z\nelement face 1\n' ...
  %                  'property list uchar int vertex_indices\nend_header\n' ...
  %                  '0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n']);
  %   fclose (fid);
  %   [F, x, y, z] = meshdist_read_ply (file)
  %
  % See also meshdist_read_mesh.
  reader = 'meshdist_read_ply';
  bytes = read_mesh_file (file, reader);
  [header, body_start, header_lines] = split_header (bytes, file, reader);
  elements = parse_header (header, file, reader);
  iv = find (strcmp ({elements.name}, 'vertex'), 1);
  if isempty (iv)
    mesh_file_error (reader, file, 0, 'no "element vertex" in the header');
  end
  vertex = elements(iv);
  columns = zeros (1, 3);
  names = {'x', 'y', 'z'};
  for k = 1:3
    at = find (strcmp (vertex.props, names{k}), 1);
    if isempty (at) || vertex.is_list(at)
      mesh_file_error (reader, file, vertex.line, 'the vertex element has no scalar property "%s"', names{k});
    end
    columns(k) = at;
  end
  iface = find (strcmp ({elements.name}, 'face'), 1);
  list_at = [];
  if isempty (iface)
    % Lists are what faces are made of: an element of lists under another
    % name ("faces", "triangle") is a face element the reader would miss.
    listed = find (arrayfun (@(e) any (e.is_list), elements), 1);
    if ~isempty (listed)
      mesh_file_error (reader, file, elements(listed).line, ...
                       ['element "%s" holds lists, but faces are read only from an element named "face" ' ...
                        '(and there is none)'], elements(listed).name);
    end
  else
    list_at = find (elements(iface).is_list & ...
                    (strcmp (elements(iface).props, 'vertex_indices') | strcmp (elements(iface).props, 'vertex_index')), 1);
    if isempty (list_at)
      mesh_file_error (reader, file, elements(iface).line, 'the face element has no list "vertex_indices"');
    end
  end

  if strcmp (elements(1).format, 'ascii')
    [V, corners, counts, face_place] = read_ascii (bytes, body_start, header_lines, elements, iv, columns, ...
                                                   iface, list_at, file, reader);
  else
    [V, corners, counts, face_place] = read_binary (bytes, body_start, elements, iv, columns, iface, list_at, ...
                                                    file, reader);
  end
  nv = size (V, 1);
  % Faces: counts(j) corners each, in one long row `corners`.
  if any (counts < 3)
    j = find (counts < 3, 1);
    place_error (reader, file, face_place{1}, face_place{2}(j), 'a face needs at least three corners, found %d', counts(j));
  end
  wrong = find (corners < 0 | corners >= nv | corners ~= fix (corners), 1);
  if ~isempty (wrong)
    j = find (cumsum (counts) >= wrong, 1);
    place_error (reader, file, face_place{1}, face_place{2}(j), 'vertex index %g is not one of 0 ... %d', ...
                 corners(wrong), nv - 1);
  end
  F = fans (corners, counts) + 1;
  point_set_warning (reader, file, F, nv);
  x = V(:, 1);
  y = V(:, 2);
  z = V(:, 3);
end

function [header, body_start, count] = split_header (bytes, file, reader)
  % The header's text up to and including the line "end_header", the
  % offset (1-based) of the first byte after it, and its number of lines.
  if numel (bytes) < 4 || ~isequal (char (bytes(1:3)), 'ply') || ~any (bytes(4) == [10 13 32])
    mesh_file_error (reader, file, 1, 'expected the first line "ply"');
  end
  limit = min (numel (bytes), 1e6);
  text = char (bytes(1:limit));
  at = [];
  for start = strfind (text, [char(10) 'end_header'])
    rest = start + 11;
    while rest <= limit && any (text(rest) == [' ', char(9), char(13)])
      rest = rest + 1;
    end
    if rest <= limit && text(rest) == char (10)
      at = rest;
      break;
    end
  end
  if isempty (at)
    mesh_file_error (reader, file, 0, 'the header has no line "end_header"');
  end
  header = strrep (text(1:at), char (13), '');
  body_start = at + 1;
  count = sum (header == 10);
end

function elements = parse_header (header, file, reader)
  lines = strsplit (header, char (10));
  format = '';
  elements = struct ('name', {}, 'count', {}, 'props', {}, 'types', {}, 'is_list', {}, ...
                     'count_types', {}, 'line', {}, 'format', {});
  for k = 2:numel (lines)
    words = strsplit (strtrim (lines{k}));
    if isempty (words) || isempty (words{1})
      continue;
    end
    switch words{1}
      case 'format'
        if numel (words) < 3 || ~any (strcmp (words{2}, {'ascii', 'binary_little_endian', 'binary_big_endian'}))
          mesh_file_error (reader, file, k, 'expected "format ascii|binary_little_endian|binary_big_endian 1.0"');
        end
        format = words{2};
      case {'comment', 'obj_info', 'end_header'}
      case 'element'
        n = str2double (words(3:min (3, end)));
        if numel (words) ~= 3 || ~(n >= 0 && n == fix (n))
          mesh_file_error (reader, file, k, 'expected "element name count"');
        end
        elements(end+1) = struct ('name', words{2}, 'count', n, 'props', {{}}, 'types', {{}}, ...
                                  'is_list', false (1, 0), 'count_types', {{}}, 'line', k, 'format', '');
      case 'property'
        if isempty (elements)
          mesh_file_error (reader, file, k, 'a property before any element');
        end
        e = numel (elements);
        if numel (words) == 5 && strcmp (words{2}, 'list')
          if isempty (type_size (words{3})) || isempty (type_size (words{4}))
            mesh_file_error (reader, file, k, 'unknown property type in "%s"', strtrim (lines{k}));
          end
          elements(e).props{end+1} = words{5};
          elements(e).types{end+1} = words{4};
          elements(e).count_types{end+1} = words{3};
          elements(e).is_list(end+1) = true;
        elseif numel (words) == 3 && ~isempty (type_size (words{2}))
          elements(e).props{end+1} = words{3};
          elements(e).types{end+1} = words{2};
          elements(e).count_types{end+1} = '';
          elements(e).is_list(end+1) = false;
        else
          mesh_file_error (reader, file, k, 'expected "property type name" or "property list type type name"');
        end
      otherwise
        mesh_file_error (reader, file, k, 'unknown header line "%s"', strtrim (lines{k}));
    end
  end
  if isempty (format)
    mesh_file_error (reader, file, 0, 'the header has no "format" line');
  end
  if isempty (elements)
    mesh_file_error (reader, file, 0, 'the header names no elements');
  end
  [elements.format] = deal (format);
end

function [bytes, class_name] = type_size (type)
  % Size in bytes and host class of a PLY scalar type (empty if unknown).
  names = {'char', 'int8', 'uchar', 'uint8', 'short', 'int16', 'ushort', 'uint16', ...
           'int', 'int32', 'uint', 'uint32', 'float', 'float32', 'double', 'float64'};
  classes = {'int8', 'int8', 'uint8', 'uint8', 'int16', 'int16', 'uint16', 'uint16', ...
             'int32', 'int32', 'uint32', 'uint32', 'single', 'single', 'double', 'double'};
  sizes = [1 1 1 1 2 2 2 2 4 4 4 4 4 4 8 8];
  at = find (strcmp (names, type), 1);
  bytes = sizes(at);
  class_name = '';
  if ~isempty (at)
    class_name = classes{at};
  end
end

function [V, corners, counts, face_place] = read_ascii (bytes, body_start, header_lines, elements, iv, ...
                                                       columns, iface, list_at, file, reader)
  text = char (bytes(body_start:end));
  text = strrep (text, char (13), '');
  if isempty (text) || text(end) ~= char (10)
    text(end+1) = char (10);
  end
  ends = find (text == char (10));
  first = [1, ends(1:end-1) + 1];
  % Elements come in header order, one line per item; blank lines are no items.
  solid = ~isspace (text);
  has_token = accumarray (cumsum ([1, text(1:end-1) == char(10)])', double (solid'), [numel(ends), 1])' > 0;
  item_lines = find (has_token);
  at = 0;
  V = zeros (0, 3);
  corners = zeros (1, 0);
  counts = zeros (1, 0);
  face_place = {'line', zeros(1, 0)};
  for e = 1:numel (elements)
    n = elements(e).count;
    if at + n > numel (item_lines)
      mesh_file_error (reader, file, 0, 'the header announces %d %s items, but the file ends after %d', ...
                       n, elements(e).name, numel (item_lines) - at);
    end
    lines = item_lines(at + (1:n));
    at = at + n;
    file_line = header_lines + lines;
    if e == iv
      nprops = numel (elements(e).props);
      V = [];
      if ~any (elements(e).is_list) && n > 0
        block = text(first(lines(1)):ends(lines(end)));
        [values, count] = sscanf (block, '%f');
        if count == nprops * n
          values = reshape (values, nprops, n)';
          V = values(:, columns);
        end
      end
      if isempty (V)
        V = zeros (n, 3);
        for i = 1:n
          [values, ~, msg] = sscanf (text(first(lines(i)):ends(lines(i))), '%f');
          values = values';
          picks = item_positions (values, elements(e), columns);
          if ~isempty (msg) || isempty (picks)
            mesh_file_error (reader, file, file_line(i), 'expected the %d properties of vertex %d', nprops, i);
          end
          V(i, :) = values(picks);
        end
      end
    elseif e == iface
      face_place = {'line', file_line};
      rows = [];
      if numel (elements(e).props) == 1 && n > 0
        block = text(first(lines(1)):ends(lines(end)));
        [values, count] = sscanf (block, '%f');
        for m = [3 4]
          if count == (m + 1) * n
            rows = reshape (values, m + 1, n);
            if all (rows(1, :) == m)
              corners = reshape (rows(2:end, :), 1, []);
              counts = repmat (m, 1, n);
              break;
            end
            rows = [];
          end
        end
      end
      if isempty (rows)
        pieces = cell (1, n);
        counts = zeros (1, n);
        for j = 1:n
          [values, ~, msg] = sscanf (text(first(lines(j)):ends(lines(j))), '%f');
          values = values';
          [list, ok] = list_values (values, elements(e), list_at);
          if ~isempty (msg) || ~ok
            mesh_file_error (reader, file, file_line(j), 'expected a face: a corner count and that many vertex indices');
          end
          pieces{j} = list;
          counts(j) = numel (list);
        end
        corners = [zeros(1, 0), pieces{:}];
      end
    end
  end
end

function picks = item_positions (values, element, columns)
  % Positions of the chosen scalar properties in one ASCII item, lists
  % (whose length is their first number) taken into account.
  pos = 1;
  where = zeros (1, numel (element.props));
  for p = 1:numel (element.props)
    if pos > numel (values)
      picks = [];
      return;
    end
    where(p) = pos;
    if element.is_list(p)
      pos = pos + 1 + values(pos);
    else
      pos = pos + 1;
    end
  end
  if pos - 1 > numel (values)
    picks = [];
  else
    picks = where(columns);
  end
end

function [list, ok] = list_values (values, element, list_at)
  pos = 1;
  list = [];
  ok = false;
  for p = 1:numel (element.props)
    if pos > numel (values)
      return;
    end
    if element.is_list(p)
      n = values(pos);
      if ~(n >= 0 && n == fix (n)) || pos + n > numel (values)
        return;
      end
      if p == list_at
        list = values(pos + (1:n));
      end
      pos = pos + 1 + n;
    else
      pos = pos + 1;
    end
  end
  ok = pos - 1 == numel (values);
end

function [V, corners, counts, face_place] = read_binary (bytes, body_start, elements, iv, columns, iface, ...
                                                        list_at, file, reader)
  swap = strcmp (elements(1).format, 'binary_big_endian');
  at = body_start;              % 1-based offset of the next byte
  total = numel (bytes);
  V = zeros (0, 3);
  corners = zeros (1, 0);
  counts = zeros (1, 0);
  face_place = {'byte', zeros(1, 0)};
  for e = 1:numel (elements)
    el = elements(e);
    n = el.count;
    sizes = cellfun (@type_size, el.types);
    if ~any (el.is_list)
      % Fixed-size items: every property is a column of one byte matrix.
      record = sum (sizes);
      if at - 1 + record * n > total
        byte_error (reader, file, total, 'the file ends inside the %s element (%d items of %d bytes announced)', ...
                    el.name, n, record);
      end
      if e == iv
        block = reshape (bytes(at:at - 1 + record * n), record, n);
        offsets = [0, cumsum(sizes)];
        V = zeros (n, 3);
        for k = 1:3
          p = columns(k);
          V(:, k) = scalar_column (block(offsets(p) + (1:sizes(p)), :), el.types{p}, swap);
        end
      end
      at = at + record * n;
      continue;
    end
    % Items with lists: uniform triangles (or quads) in one pass, else item by item.
    done = false;
    if e == iface && numel (el.props) == 1
      cs = type_size (el.count_types{1});
      for m = [3 4]
        record = cs + m * sizes(1);
        if at - 1 + record * n <= total && n > 0
          block = reshape (bytes(at:at - 1 + record * n), record, n);
          lengths = scalar_column (block(1:cs, :), el.count_types{1}, swap);
          if all (lengths == m)
            values = scalar_column (reshape (block(cs + 1:end, :), sizes(1), []), el.types{1}, swap);
            corners = values';
            counts = repmat (m, 1, n);
            face_place = {'byte', at - 1 + record * (0:n - 1)};
            at = at + record * n;
            done = true;
            break;
          end
        end
      end
    end
    if done
      continue;
    end
    pieces = cell (1, n);
    counts_here = zeros (1, n);
    starts = zeros (1, n);
    for j = 1:n
      starts(j) = at - 1;
      for p = 1:numel (el.props)
        if el.is_list(p)
          cs = type_size (el.count_types{p});
          if at - 1 + cs > total
            byte_error (reader, file, at - 1, 'the file ends inside item %d of the %s element', j, el.name);
          end
          len = scalar_column (bytes(at:at + cs - 1)', el.count_types{p}, swap);
          at = at + cs;
          if at - 1 + len * sizes(p) > total
            byte_error (reader, file, at - 1, 'the file ends inside item %d of the %s element', j, el.name);
          end
          if e == iface && p == list_at
            raw = reshape (bytes(at:at - 1 + len * sizes(p)), sizes(p), len);
            pieces{j} = scalar_column (raw, el.types{p}, swap)';
            counts_here(j) = len;
          end
          at = at + len * sizes(p);
        else
          if at - 1 + sizes(p) > total
            byte_error (reader, file, at - 1, 'the file ends inside item %d of the %s element', j, el.name);
          end
          at = at + sizes(p);
        end
      end
    end
    if e == iface
      corners = [zeros(1, 0), pieces{:}];
      counts = counts_here;
      face_place = {'byte', starts};
    end
  end
end

function values = scalar_column (block, type, swap)
  % One value per column of a byte matrix (sizeof(type) rows), as doubles.
  [~, class_name] = type_size (type);
  if swap
    block = flipud (block);
  end
  values = double (typecast (block(:)', class_name))';
end

function F = fans (corners, counts)
  % Faces of counts(j) corners each (in one row) as triangle fans around
  % their first corner.
  if all (counts == 3)
    F = reshape (corners, 3, [])';
    return;
  end
  starts = cumsum ([1, counts(1:end-1)]);
  triangles = counts - 2;
  face = repelem (1:numel (counts), triangles);
  step = (1:sum (triangles)) - repelem (cumsum ([0, triangles(1:end-1)]), triangles);
  base = starts(face);
  F = [corners(base); corners(base + step); corners(base + step + 1)]';
  if isempty (F)
    F = zeros (0, 3);
  end
end

function place_error (reader, file, kind, where, format, varargin)
  if strcmp (kind, 'line')
    mesh_file_error (reader, file, where, format, varargin{:});
  else
    byte_error (reader, file, where, format, varargin{:});
  end
end

function byte_error (reader, file, offset, format, varargin)
  error ('meshdist:badMeshFile', ['%s: %s: byte %d: ' format], reader, file, offset, varargin{:});
end
