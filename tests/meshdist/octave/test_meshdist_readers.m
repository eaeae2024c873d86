## The mesh file readers (OFF, OBJ, PLY, STL) on good and malformed files,
## the dispatch of meshdist_read_mesh, and files without faces.

## The pattern of a reader's error: the place (file, line or byte) as
## written, then `what`.
%!function pattern = at (place, what)
%!  pattern = [regexptranslate('escape', place) '.*' what];
%!endfunction

%!shared pyramid_F, pyramid_P
%! pyramid_F = [1 2 3; 1 3 4; 1 2 5];
%! pyramid_P = [0 0 0; 1 0 0; 1 1 0; 0 1 0; 0.5 0.5 1];

## ---- OFF

%!test
%! ## Comments, blank lines, trailing blanks, and Windows line ends.
%! text = ["# a unit square\r\nOFF\r\n\r\n# counts follow\r\n4 2 0\r\n0 0 0\r\n1 0 0   # first\r\n", ...
%!         "0 1 0\r\n1 1 0  \r\n\r\n3 0 1 2\r\n3 1 3 2\r\n"];
%! [F, x, y, z] = meshdist_read_off (mesh_fixture ('square.off', text));
%! assert (F, [1 2 3; 2 4 3]);
%! assert ([x y z], [0 0 0; 1 0 0; 0 1 0; 1 1 0]);
%! assert (iscolumn (x) && iscolumn (y) && iscolumn (z));

%!test
%! ## Counts on the header line, colour values after coordinates and faces,
%! ## polygons cut into fans around their first corner.
%! text = sprintf (['COFF 6 3 0\n0 0 0 255 0 0 1\n1 0 0 1 1 1 1\n1 1 0 1 1 1 1\n0 1 0 1 1 1 1\n', ...
%!                  '2 0 0 1 1 1 1\n2 1 0 1 1 1 1\n4 0 1 2 3 200 10 10\n3 1 4 5\n5 0 1 4 5 2\n']);
%! [F, x, y, z] = meshdist_read_off (mesh_fixture ('polygons.off', text));
%! assert (F, [1 2 3; 1 3 4; 2 5 6; 1 2 5; 1 5 6; 1 6 3]);
%! assert (x', [0 1 1 0 2 2]);

%!test
%! ## Round trip of a generated mesh, and the shipped sample.
%! [F, x, y, z] = make_icosphere (2);
%! text = [sprintf('OFF\n%d %d 0\n', numel (x), rows (F)), sprintf('%.17g %.17g %.17g\n', [x y z]'), ...
%!         sprintf('3 %d %d %d\n', (F - 1)')];
%! [G, gx, gy, gz] = meshdist_read_mesh (mesh_fixture ('sphere.OFF', text));
%! assert (G, F);
%! assert ([gx gy gz], [x y z]);
%! [F, x, y, z] = meshdist_read_mesh (meshdist_sample_mesh ());
%! assert ([rows(F) numel(x)], [6144 3072]);

%!test
%! bad = {'empty.off', "# nothing\n\n", 'empty.off', 'the file is empty'
%!        'header.off', "PLY\n3 1 0\n", 'header.off:1', 'expected the header OFF.*found "PLY"'
%!        'nocounts.off', "OFF\n", 'nocounts.off', 'counts are missing'
%!        'counts.off', "OFF\n3 x 0\n", 'counts.off:2', 'expected the counts'
%!        'negative.off', "OFF\n-3 1 0\n", 'negative.off:2', 'expected the counts'
%!        'fraction.off', "OFF\n2.5 1 0\n", 'fraction.off:2', 'expected the counts'
%!        'short.off', "OFF\n3 1 0\n0 0 0\n1 0 0\n", 'short.off', 'announces 3 vertices and 1 faces, but only 2 lines follow'
%!        'vertex.off', "OFF\n3 1 0\n0 0 0\n# here\n1 0\n0 1 0\n3 0 1 2\n", 'vertex.off:5', 'three coordinates of vertex 2'
%!        'text.off', "OFF\n3 1 0\n0 0 0\n1 zero 0\n0 1 0\n3 0 1 2\n", 'text.off:4', 'vertex 2'
%!        'index.off', "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n3 0 1 3\n", 'index.off:7', 'vertex index 3 is not one of 0 \.\.\. 2'
%!        'minus.off', "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 -1 2\n", 'minus.off:6', 'vertex index -1'
%!        'polyindex.off', "OFF\n4 2 0\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n3 0 1 2\n4 0 1 3 9\n", 'polyindex.off:8', 'vertex index 9'
%!        'corners.off', "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n2 0 1\n", 'corners.off:6', 'corner count of at least 3'
%!        'few.off', "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n4 0 1 2\n", 'few.off:6', 'that many vertex indices'};
%! for k = 1:rows (bad)
%!   file = mesh_fixture (bad{k, 1}, bad{k, 2});
%!   assert_call_fails (@() meshdist_read_off (file), 'meshdist:badMeshFile', ...
%!                      at ([strrep(file, bad{k, 1}, bad{k, 3}) ': '], bad{k, 4}));
%! end
%! assert_call_fails (@() meshdist_read_off (fullfile (tempdir (), 'no such folder', 'x.off')), ...
%!                    'meshdist:badMeshFile', 'cannot open');

## ---- OBJ

%!test
%! ## Corner forms v, v/vt, v//vn, v/vt/vn; negative numbers count back from
%! ## the last vertex read so far; quads become two triangles; other kinds
%! ## of line are skipped.
%! text = sprintf (['# exported\nmtllib m.mtl\no square\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvn 0 0 1\n', ...
%!                  'g top\nusemtl red\ns off\nf 1 2 3\nv 0 1 0\nf 1/1 3/1 4/1\nf -4//1 -3//1 -1//1\n', ...
%!                  'v 2 0 0\nv 2 1 0\nf 2/1/1 5/1/1 6/1/1 3/1/1\nl 1 2\n']);
%! [F, x, y, z] = meshdist_read_obj (mesh_fixture ('forms.obj', text));
%! assert (F, [1 2 3; 1 3 4; 1 2 4; 2 5 6; 2 6 3]);
%! assert ([x y z], [0 0 0; 1 0 0; 1 1 0; 0 1 0; 2 0 0; 2 1 0]);
%! ## The same without the quad: every face a triangle (read in one pass).
%! text = sprintf (['v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvn 0 0 1\nf 1 2 3\nv 0 1 0\n', ...
%!                  'f 1/1 3/1 4/1\n# c\nf -4//1 -3//1 -1//1\nv 2 0 0\nv 2 1 0\nf 2/1/1 5/1/1 -1/1/1\n']);
%! [F, x] = meshdist_read_obj (mesh_fixture ('triangles.obj', text));
%! assert (F, [1 2 3; 1 3 4; 1 2 4; 2 5 6]);
%! assert (x', [0 1 1 0 2 2]);

%!test
%! ## Tabs as separators, and the fast path for plain triangles agreeing
%! ## with a round trip of a generated mesh.
%! [F, x, y, z] = make_icosphere (2);
%! text = [sprintf("v\t%.17g %.17g\t%.17g\n", [x y z]'), sprintf("f %d\t%d %d\n", F')];
%! [G, gx, gy, gz] = meshdist_read_mesh (mesh_fixture ('sphere.obj', text));
%! assert (G, F);
%! assert ([gx gy gz], [x y z]);

%!test
%! v3 = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
%! bad = {'empty.obj', "# nothing\n", 'empty.obj', 'the file is empty'
%!        'novertex.obj', "vt 0 0\nf 1 2 3\n", 'novertex.obj', 'no vertices'
%!        'v.obj', "v 0 0 0\nv 1 0\nv 0 1 0\nf 1 2 3\n", 'v.obj:2', 'expected "v x y z"'
%!        'vtext.obj', "v 0 0 0\nv 1 a 0\nv 0 1 0\nf 1 2 3\n", 'vtext.obj:2', 'expected "v x y z"'
%!        'two.obj', [v3 "f 1 2\n"], 'two.obj:4', 'at least three vertex numbers'
%!        'zero.obj', [v3 "f 0 1 2\n"], 'zero.obj:4', 'nonzero integers'
%!        'word.obj', [v3 "# c\nf 1 2 three\n"], 'word.obj:5', 'at least three vertex numbers'
%!        'high.obj', [v3 "f 1 2 3\nf 1 2 4\n"], 'high.obj:5', 'vertex number 4 names no vertex \(the file has 3\)'
%!        'back.obj', [v3 "f -1 -2 -4\n"], 'back.obj:4', 'vertex number -4 names no vertex'
%!        ## a negative number counts from the vertices read so far, not the file's total
%!        'early.obj', "v 0 0 0\nv 1 0 0\nf -1 -2 -3\nv 0 1 0\n", 'early.obj:3', 'vertex number -3'};
%! for k = 1:rows (bad)
%!   file = mesh_fixture (bad{k, 1}, bad{k, 2});
%!   assert_call_fails (@() meshdist_read_obj (file), 'meshdist:badMeshFile', ...
%!                      at ([strrep(file, bad{k, 1}, bad{k, 3}) ': '], bad{k, 4}));
%! end

%!test
%! file = mesh_fixture ('mesh.dae', "<x/>\n");
%! assert_call_fails (@() meshdist_read_mesh (file), 'meshdist:badMeshFile', ...
%!                    at ([file ': '], 'unknown mesh format "\.dae"; expected \.off, \.obj, \.ply or \.stl'));

## ---- PLY and STL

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

%!test
%! ## The same mesh from ASCII, little- and big-endian files, through the
%! ## general (property by property) path.
%! ascii = ["ply\r\nformat ascii 1.0\r\nelement vertex 5\r\nproperty float nx\r\nproperty double x\r\n", ...
%!          "property double y\r\nproperty double z\r\nproperty uchar red\r\nelement material 1\r\n", ...
%!          "property list uchar float rgb\r\nelement face 2\r\nproperty list uchar int vertex_indices\r\n", ...
%!          "property ushort flags\r\nend_header\r\n7 0 0 0 200\r\n7 1 0 0 200\r\n7 1 1 0 200\r\n7 0 1 0 200\r\n", ...
%!          "7 0.5 0.5 1 200\r\n3 0.1 0.2 0.3\r\n4 0 1 2 3 9\r\n3 0 1 4 9\r\n"];
%! files = {mesh_fixture('a.ply', ascii), ...
%!          mesh_fixture('le.ply', @(fid) ply_binary (fid, 'binary_little_endian', 'ieee-le')), ...
%!          mesh_fixture('be.PLY', @(fid) ply_binary (fid, 'binary_big_endian', 'ieee-be'))};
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
%! [G, gx, gy, gz] = meshdist_read_ply (mesh_fixture ('sphere.ply', ascii));
%! assert (G, F);
%! assert ([gx gy gz], double (single ([x y z])));
%! binary = @(fid) [fprintf(fid, header, 'binary_little_endian', 'uint', 'vertex_index'), ...
%!                  fwrite(fid, single ([x y z])', 'single', 0, 'ieee-le'), ...
%!                  fwrite(fid, [3 * ones(1, rows (F), 'uint8'); reshape(typecast (uint32 (F' - 1), 'uint8'), 12, [])], 'uint8')];
%! [G, gx, gy, gz] = meshdist_read_ply (mesh_fixture ('sphere_bin.ply', binary));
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
%!        'count.ply',   [head body "4 0 1 2\n"],                        'count.ply:13', 'a corner count and that many'
%!        ## faces under another name are not taken for a point set
%!        'faces.ply',   strrep([head body "3 0 1 2\n"], 'element face 1', 'element faces 1'), 'faces.ply:7', ...
%!                       'element "faces" holds lists, but faces are read only from an element named "face"'};
%! for k = 1:rows (bad)
%!   file = mesh_fixture (bad{k, 1}, bad{k, 2});
%!   assert_call_fails (@() meshdist_read_ply (file), 'meshdist:badMeshFile', ...
%!                      at ([strrep(file, bad{k, 1}, bad{k, 3}) ': '], bad{k, 4}));
%! end
%! ## Binary files: the byte offset of the damage.
%! whole = mesh_fixture ('whole.ply', @(fid) ply_binary (fid, 'binary_little_endian', 'ieee-le'));
%! fid = fopen (whole);  bytes = fread (fid, Inf, '*uint8');  fclose (fid);
%! cut = mesh_fixture ('cut.ply', @(fid) fwrite (fid, bytes(1:end - 3)));
%! assert_call_fails (@() meshdist_read_ply (cut), 'meshdist:badMeshFile', at ([cut ': byte '], 'the file ends inside item 2 of the face element'));
%! bytes(end - 5) = 7;    % the last corner of the second face: vertex 7
%! wrong = mesh_fixture ('wrong.ply', @(fid) fwrite (fid, bytes));
%! assert_call_fails (@() meshdist_read_ply (wrong), 'meshdist:badMeshFile', at ([wrong ': byte '], 'vertex index 7 is not one of 0 \.\.\. 4'));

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
%! files = {mesh_fixture('a.stl', ascii), mesh_fixture('b.STL', binary)};
%! for k = 1:2
%!   [F, x, y, z] = meshdist_read_mesh (files{k});
%!   assert (F, [1 2 3; 1 3 4]);
%!   assert ([x y z], [0 0 0; 1 0 0; 1 1 0; 0 1 0]);
%! end
%! ## A connected surface: one march reaches every vertex.
%! D = meshdist_distances (F, [x y z], 1);
%! assert (all (D < 9999999));

%!test
%! bad = mesh_fixture ('bad.stl', "solid x\n facet\n  vertex 0 0 0\n  vertex 1 0\n  vertex 0 1 0\n");
%! assert_call_fails (@() meshdist_read_stl (bad), 'meshdist:badMeshFile', at ([bad ':4'], 'expected "vertex x y z"'));
%! odd = mesh_fixture ('odd.stl', "solid x\n vertex 0 0 0\n vertex 1 0 0\n");
%! assert_call_fails (@() meshdist_read_stl (odd), 'meshdist:badMeshFile', at ([odd ':3'], 'not three for every facet'));
%! short = mesh_fixture ('short.stl', @(fid) fwrite (fid, [zeros(1, 80, 'uint8'), typecast(uint32 (2), 'uint8'), zeros(1, 60, 'uint8')]));
%! assert_call_fails (@() meshdist_read_stl (short), 'meshdist:badMeshFile', at ([short ': byte 80'], '2 triangles need 184 bytes, the file has 144'));
%! ## Triangles that all collapse leave no surface: refused, not read as points.
%! flat = mesh_fixture ('flat.stl', "solid x\n facet\n  vertex 0 0 0\n  vertex 0 0 0\n  vertex 1 0 0\n endfacet\nendsolid x\n");
%! assert_call_fails (@() meshdist_read_stl (flat), 'meshdist:badMeshFile', at ([flat ': '], 'none of its 1 triangles has three distinct corners'));

%!test
%! ## Files without faces give an empty face list, not an index error, and
%! ## say so (meshdist:noFaces) when they hold vertices: a point set.
%! ply = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\nend_header\n0 0 0\n1 0 0\n0 1 0\n";
%! files = {'nofaces1.off', "OFF 0 0 0\n",                                 0
%!          'nofaces2.off', "OFF\n0 0 0\n",                               0
%!          'nofaces3.off', "OFF\n3 0 0\n0 0 0\n1 0 0\n0 1 0\n",           3
%!          'nofaces4.off', "OFF 3 0\n0 0 0\n1 0 0\n0 1 0\n",              3
%!          'points.obj',   "v 0 0 0\nv 1 0 0\nvn 0 0 1\n",               2
%!          'points.ply',   ply,                                          3
%!          'noface.ply',   strrep(ply, 'end_header', "element edge 0\nproperty int vertex1\nend_header"), 3};
%! for k = 1:rows (files)
%!   file = mesh_fixture (files{k, 1}, files{k, 2});
%!   lastwarn ('');
%!   evalc ('[F, x, y, z] = meshdist_read_mesh (file);');   % (the warning shown, captured)
%!   assert (size (F), [0 3]);
%!   assert (numel (x), files{k, 3});
%!   [text, id] = lastwarn ();
%!   if files{k, 3} > 0
%!     assert (id, 'meshdist:noFaces', files{k, 1});
%!     assert (! isempty (strfind (text, [file ': no faces, only ' num2str(files{k, 3}) ' vertices'])), text);
%!   else
%!     assert (id, '', files{k, 1});
%!   end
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
