## The PLY and STL readers, the dispatch of meshdist_read_mesh, and OFF
## files without faces.

%!function file = fixture (name, writer)
%!  ## A file written by writer (fid) in a folder of its own per test run.
%!  persistent folder
%!  if isempty (folder)
%!    folder = tempname ();
%!    mkdir (folder);
%!  end
%!  file = fullfile (folder, name);
%!  fid = fopen (file, 'w');
%!  writer (fid);
%!  fclose (fid);
%!endfunction

%!function text_file (fid, text)
%!  fwrite (fid, text);
%!endfunction

## A square of two triangles and a pyramid tip, written as PLY with
## properties around the used ones, a quad, an element the reader skips,
## and a face flag after the list.
%!function ply_binary (fid, format, endian)
%!  fprintf (fid, 'ply\nformat %s 1.0\ncomment by a scanner\nobj_info test\n', format);
%!  fprintf (fid, 'element vertex 5\nproperty float nx\nproperty double x\nproperty double y\nproperty double z\nproperty uchar red\n');
%!  fprintf (fid, 'element material 1\nproperty list uchar float rgb\n');
%!  fprintf (fid, 'element face 2\nproperty list uchar int vertex_indices\nproperty ushort flags\nend_header\n');
%!  P = [0 0 0; 1 0 0; 1 1 0; 0 1 0; 0.5 0.5 1];
%!  for i = 1:5
%!    fwrite (fid, 7, 'single', 0, endian);
%!    fwrite (fid, P(i, :), 'double', 0, endian);
%!    fwrite (fid, 200, 'uint8');
%!  end
%!  fwrite (fid, 3, 'uint8');  fwrite (fid, [0.1 0.2 0.3], 'single', 0, endian);
%!  fwrite (fid, 4, 'uint8');  fwrite (fid, [0 1 2 3], 'int32', 0, endian);  fwrite (fid, 9, 'uint16', 0, endian);
%!  fwrite (fid, 3, 'uint8');  fwrite (fid, [0 1 4], 'int32', 0, endian);  fwrite (fid, 9, 'uint16', 0, endian);
%!endfunction

%!function expect_error (call, where, what)
%!  err = assert_call_fails (call, 'meshdist:badMeshFile');
%!  assert (! isempty (strfind (err.message, where)), sprintf ('"%s" does not name %s', err.message, where));
%!  assert (! isempty (regexp (err.message, what, 'once')), sprintf ('"%s" does not match "%s"', err.message, what));
%!endfunction

%!shared pyramid_F, pyramid_P
%! pyramid_F = [1 2 3; 1 3 4; 1 2 5];
%! pyramid_P = [0 0 0; 1 0 0; 1 1 0; 0 1 0; 0.5 0.5 1];

%!test
%! ## The same mesh from ASCII, little- and big-endian files, through the
%! ## general (property by property) path.
%! ascii = ["ply\r\nformat ascii 1.0\r\nelement vertex 5\r\nproperty float nx\r\nproperty double x\r\n", ...
%!          "property double y\r\nproperty double z\r\nproperty uchar red\r\nelement material 1\r\n", ...
%!          "property list uchar float rgb\r\nelement face 2\r\nproperty list uchar int vertex_indices\r\n", ...
%!          "property ushort flags\r\nend_header\r\n7 0 0 0 200\r\n7 1 0 0 200\r\n7 1 1 0 200\r\n7 0 1 0 200\r\n", ...
%!          "7 0.5 0.5 1 200\r\n3 0.1 0.2 0.3\r\n4 0 1 2 3 9\r\n3 0 1 4 9\r\n"];
%! files = {fixture('a.ply', @(fid) text_file (fid, ascii)), ...
%!          fixture('le.ply', @(fid) ply_binary (fid, 'binary_little_endian', 'ieee-le')), ...
%!          fixture('be.PLY', @(fid) ply_binary (fid, 'binary_big_endian', 'ieee-be'))};
%! for k = 1:numel (files)
%!   [F, x, y, z] = meshdist_read_mesh (files{k});
%!   assert (F, pyramid_F);
%!   assert ([x y z], pyramid_P);
%! end

%!test
%! ## The usual files: only the vertex and face elements, all triangles, in
%! ## one pass; the result agrees with a generated mesh, also with uint
%! ## indices and the vertex_index spelling.
%! [F, x, y, z] = make_icosphere (2);
%! V = numel (x);
%! header = sprintf ('ply\nformat %%s 1.0\nelement vertex %d\nproperty float x\nproperty float y\nproperty float z\nelement face %d\nproperty list uchar %%s %%s\nend_header\n', V, rows (F));
%! ascii = [sprintf(header, 'ascii', 'int', 'vertex_indices'), sprintf('%.17g %.17g %.17g\n', double (single ([x y z]))'), sprintf('3 %d %d %d\n', (F - 1)')];
%! [G, gx, gy, gz] = meshdist_read_ply (fixture ('sphere.ply', @(fid) text_file (fid, ascii)));
%! assert (G, F);
%! assert ([gx gy gz], double (single ([x y z])));
%! binary = @(fid) [fprintf(fid, header, 'binary_little_endian', 'uint', 'vertex_index'), ...
%!                  fwrite(fid, single ([x y z])', 'single', 0, 'ieee-le'), ...
%!                  fwrite(fid, [3 * ones(1, rows (F), 'uint8'); reshape(typecast (uint32 (F' - 1), 'uint8'), 12, [])], 'uint8')];
%! [G, gx, gy, gz] = meshdist_read_ply (fixture ('sphere_bin.ply', binary));
%! assert (G, F);
%! assert ([gx gy gz], double (single ([x y z])));

%!test
%! head = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\nelement face 1\nproperty list uchar int vertex_indices\nend_header\n";
%! body = "0 0 0\n1 0 0\n0 1 0\n";
%! bad = {'noply.ply',   "plx\n",                                        'noply.ply:1',  'expected the first line "ply"'
%!        'noend.ply',   "ply\nformat ascii 1.0\nelement vertex 0\n",    'noend.ply',    'no line "end_header"'
%!        'format.ply',  "ply\nformat utf8 1.0\nend_header\n",           'format.ply:2', 'expected "format ascii'
%!        'type.ply',    "ply\nformat ascii 1.0\nelement vertex 1\nproperty float128 x\nend_header\n", 'type.ply:4', 'expected "property type name"'
%!        'noxyz.ply',   "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\nend_header\n0 0\n", 'noxyz.ply:3', 'no scalar property "z"'
%!        'short.ply',   [head "0 0 0\n1 0 0\n"],                        'short.ply',    'announces 3 vertex items, but the file ends after 2'
%!        'vertex.ply',  [head "0 0 0\n1 0\n0 1 0\n3 0 1 2\n"],          'vertex.ply:11', 'properties of vertex 2'
%!        'index.ply',   [head body "3 0 1 3\n"],                        'index.ply:13', 'vertex index 3 is not one of 0 \.\.\. 2'
%!        'corners.ply', [head body "2 0 1\n"],                          'corners.ply:13', 'at least three corners'
%!        'count.ply',   [head body "4 0 1 2\n"],                        'count.ply:13', 'a corner count and that many'};
%! for k = 1:rows (bad)
%!   file = fixture (bad{k, 1}, @(fid) text_file (fid, bad{k, 2}));
%!   expect_error (@() meshdist_read_ply (file), strrep (file, bad{k, 1}, bad{k, 3}), bad{k, 4});
%! end
%! ## Binary files: the byte offset of the damage.
%! whole = fixture ('whole.ply', @(fid) ply_binary (fid, 'binary_little_endian', 'ieee-le'));
%! fid = fopen (whole);  bytes = fread (fid, Inf, '*uint8');  fclose (fid);
%! cut = fixture ('cut.ply', @(fid) fwrite (fid, bytes(1:end - 3)));
%! expect_error (@() meshdist_read_ply (cut), [cut ': byte '], 'the file ends inside item 2 of the face element');
%! bytes(end - 5) = 7;    % the last corner of the second face: vertex 7
%! wrong = fixture ('wrong.ply', @(fid) fwrite (fid, bytes));
%! expect_error (@() meshdist_read_ply (wrong), [wrong ': byte '], 'vertex index 7 is not one of 0 \.\.\. 4');

%!test
%! ## STL: every triangle has its own corners; equal corners are joined in
%! ## the order they first appear, so two triangles share an edge, and a
%! ## triangle left with two corners is dropped.
%! T = {[0 0 0; 1 0 0; 1 1 0], [0 0 0; 1 1 0; 0 1 0], [1 0 0; 1 0 0; 0 1 0]};
%! ascii = "solid square\n";
%! for j = 1:3
%!   ascii = [ascii, sprintf(" facet normal 0 0 1\n  outer loop\n") sprintf("   vertex %g %g %g\n", T{j}') "  endloop\n endfacet\n"];
%! end
%! ascii = [ascii "endsolid square\n"];
%! binary = @(fid) [fwrite(fid, ['solid, but binary' zeros(1, 63)], 'uint8'), fwrite(fid, 3, 'uint32'), ...
%!                  cellfun(@(t) fwrite (fid, [0 0 1, reshape(t', 1, 9)], 'single') + fwrite (fid, 0, 'uint16'), T)];
%! files = {fixture('a.stl', @(fid) text_file (fid, ascii)), fixture('b.STL', binary)};
%! for k = 1:2
%!   [F, x, y, z] = meshdist_read_mesh (files{k});
%!   assert (F, [1 2 3; 1 3 4]);
%!   assert ([x y z], [0 0 0; 1 0 0; 1 1 0; 0 1 0]);
%! end
%! ## A connected surface: one march reaches every vertex.
%! D = meshdist_distances (F, [x y z], 1);
%! assert (all (D < 9999999));

%!test
%! bad = fixture ('bad.stl', @(fid) text_file (fid, "solid x\n facet\n  vertex 0 0 0\n  vertex 1 0\n  vertex 0 1 0\n"));
%! expect_error (@() meshdist_read_stl (bad), [bad ':4'], 'expected "vertex x y z"');
%! odd = fixture ('odd.stl', @(fid) text_file (fid, "solid x\n vertex 0 0 0\n vertex 1 0 0\n"));
%! expect_error (@() meshdist_read_stl (odd), [odd ':3'], 'not three for every facet');
%! short = fixture ('short.stl', @(fid) fwrite (fid, [zeros(1, 80, 'uint8'), typecast(uint32 (2), 'uint8'), zeros(1, 60, 'uint8')]));
%! expect_error (@() meshdist_read_stl (short), [short ': byte 80'], '2 triangles need 184 bytes, the file has 144');

%!test
%! ## OFF files without faces give an empty face list, not an index error.
%! texts = {"OFF 0 0 0\n", "OFF\n0 0 0\n", "OFF\n3 0 0\n0 0 0\n1 0 0\n0 1 0\n", "OFF 3 0\n0 0 0\n1 0 0\n0 1 0\n"};
%! counts = [0 0 3 3];
%! for k = 1:numel (texts)
%!   [F, x, y, z] = meshdist_read_off (fixture (sprintf ('nofaces%d.off', k), @(fid) text_file (fid, texts{k})));
%!   assert (size (F), [0 3]);
%!   assert (numel (x), counts(k));
%! end

%!test
%! ## Two or three outputs are refused: the [V, F] habit must not get the
%! ## faces in V. One output is F alone.
%! file = meshdist_sample_mesh ();
%! fail ('[a, b] = meshdist_read_mesh (file)', 'give four outputs.*2 outputs were asked for');
%! fail ('[a, b, c] = meshdist_read_mesh (file)', 'give four outputs');
%! try
%!   [a, b] = meshdist_read_mesh (file);
%! catch err
%!   assert (err.identifier, 'meshdist:badOutputCount');
%! end
%! F = meshdist_read_mesh (file);
%! assert (size (F), [6144 3]);
