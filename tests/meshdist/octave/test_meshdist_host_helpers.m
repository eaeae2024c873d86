## The host-side helpers: the OFF and OBJ readers on good and malformed
## files, and the one-call distance function.

%!function file = fixture (name, text)
%!  persistent folder
%!  if isempty (folder)
%!    folder = tempname ();
%!    mkdir (folder);
%!  end
%!  file = fullfile (folder, name);
%!  fid = fopen (file, 'w');
%!  fwrite (fid, text);
%!  fclose (fid);
%!endfunction

## The reader must fail with meshdist:badMeshFile and a message that names
## the file and line (`where`, e.g. 'bad.off:4') and matches `what`.
%!function expect_bad_file (reader, name, text, where, what)
%!  file = fixture (name, text);
%!  err = assert_call_fails (@() reader (file), 'meshdist:badMeshFile');
%!  place = strrep (file, name, where);
%!  assert (! isempty (strfind (err.message, [place ': '])), sprintf ('"%s" does not name %s', err.message, place));
%!  assert (! isempty (regexp (err.message, what, 'once')), sprintf ('"%s" does not match "%s"', err.message, what));
%!endfunction

## ---- OFF

%!test
%! ## Comments, blank lines, trailing blanks, and Windows line ends.
%! text = ["# a unit square\r\nOFF\r\n\r\n# counts follow\r\n4 2 0\r\n0 0 0\r\n1 0 0   # first\r\n", ...
%!         "0 1 0\r\n1 1 0  \r\n\r\n3 0 1 2\r\n3 1 3 2\r\n"];
%! [F, x, y, z] = meshdist_read_off (fixture ('square.off', text));
%! assert (F, [1 2 3; 2 4 3]);
%! assert ([x y z], [0 0 0; 1 0 0; 0 1 0; 1 1 0]);
%! assert (iscolumn (x) && iscolumn (y) && iscolumn (z));

%!test
%! ## Counts on the header line, colour values after coordinates and faces,
%! ## polygons cut into fans around their first corner.
%! text = sprintf (['COFF 6 3 0\n0 0 0 255 0 0 1\n1 0 0 1 1 1 1\n1 1 0 1 1 1 1\n0 1 0 1 1 1 1\n', ...
%!                  '2 0 0 1 1 1 1\n2 1 0 1 1 1 1\n4 0 1 2 3 200 10 10\n3 1 4 5\n5 0 1 4 5 2\n']);
%! [F, x, y, z] = meshdist_read_off (fixture ('polygons.off', text));
%! assert (F, [1 2 3; 1 3 4; 2 5 6; 1 2 5; 1 5 6; 1 6 3]);
%! assert (x', [0 1 1 0 2 2]);

%!test
%! ## Round trip of a generated mesh, and the shipped sample.
%! [F, x, y, z] = make_icosphere (2);
%! text = [sprintf('OFF\n%d %d 0\n', numel (x), rows (F)), sprintf('%.17g %.17g %.17g\n', [x y z]'), ...
%!         sprintf('3 %d %d %d\n', (F - 1)')];
%! [G, gx, gy, gz] = meshdist_read_mesh (fixture ('sphere.OFF', text));
%! assert (G, F);
%! assert ([gx gy gz], [x y z]);
%! [F, x, y, z] = meshdist_read_mesh (meshdist_sample_mesh ());
%! assert ([rows(F) numel(x)], [6144 3072]);

%!test
%! expect_bad_file (@meshdist_read_off, 'empty.off', "# nothing\n\n", 'empty.off', 'the file is empty');
%! expect_bad_file (@meshdist_read_off, 'header.off', "PLY\n3 1 0\n", 'header.off:1', 'expected the header OFF.*found "PLY"');
%! expect_bad_file (@meshdist_read_off, 'nocounts.off', "OFF\n", 'nocounts.off', 'counts are missing');
%! expect_bad_file (@meshdist_read_off, 'counts.off', "OFF\n3 x 0\n", 'counts.off:2', 'expected the counts');
%! expect_bad_file (@meshdist_read_off, 'negative.off', "OFF\n-3 1 0\n", 'negative.off:2', 'expected the counts');
%! expect_bad_file (@meshdist_read_off, 'fraction.off', "OFF\n2.5 1 0\n", 'fraction.off:2', 'expected the counts');
%! expect_bad_file (@meshdist_read_off, 'short.off', "OFF\n3 1 0\n0 0 0\n1 0 0\n", 'short.off', ...
%!                  'announces 3 vertices and 1 faces, but only 2 lines follow');
%! expect_bad_file (@meshdist_read_off, 'vertex.off', "OFF\n3 1 0\n0 0 0\n# here\n1 0\n0 1 0\n3 0 1 2\n", 'vertex.off:5', ...
%!                  'three coordinates of vertex 2');
%! expect_bad_file (@meshdist_read_off, 'text.off', "OFF\n3 1 0\n0 0 0\n1 zero 0\n0 1 0\n3 0 1 2\n", 'text.off:4', 'vertex 2');
%! expect_bad_file (@meshdist_read_off, 'index.off', "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n3 0 1 3\n", 'index.off:7', ...
%!                  'vertex index 3 is not one of 0 \.\.\. 2');
%! expect_bad_file (@meshdist_read_off, 'minus.off', "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 -1 2\n", 'minus.off:6', 'vertex index -1');
%! expect_bad_file (@meshdist_read_off, 'polyindex.off', "OFF\n4 2 0\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n3 0 1 2\n4 0 1 3 9\n", 'polyindex.off:8', ...
%!                  'vertex index 9');
%! expect_bad_file (@meshdist_read_off, 'corners.off', "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n2 0 1\n", 'corners.off:6', 'corner count of at least 3');
%! expect_bad_file (@meshdist_read_off, 'few.off', "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n4 0 1 2\n", 'few.off:6', 'that many vertex indices');
%! try
%!   meshdist_read_off (fullfile (tempdir (), 'no such folder', 'x.off'));
%!   error ('test:notRejected', 'accepted');
%! catch err
%!   assert (err.identifier, 'meshdist:badMeshFile');
%!   assert (! isempty (strfind (err.message, 'cannot open')));
%! end

## ---- OBJ

%!test
%! ## Corner forms v, v/vt, v//vn, v/vt/vn; negative numbers count back from
%! ## the last vertex read so far; quads become two triangles; other kinds
%! ## of line are skipped.
%! text = sprintf (['# exported\nmtllib m.mtl\no square\nv 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvn 0 0 1\n', ...
%!                  'g top\nusemtl red\ns off\nf 1 2 3\nv 0 1 0\nf 1/1 3/1 4/1\nf -4//1 -3//1 -1//1\n', ...
%!                  'v 2 0 0\nv 2 1 0\nf 2/1/1 5/1/1 6/1/1 3/1/1\nl 1 2\n']);
%! [F, x, y, z] = meshdist_read_obj (fixture ('forms.obj', text));
%! assert (F, [1 2 3; 1 3 4; 1 2 4; 2 5 6; 2 6 3]);
%! assert ([x y z], [0 0 0; 1 0 0; 1 1 0; 0 1 0; 2 0 0; 2 1 0]);
%! ## The same without the quad: every face a triangle (read in one pass).
%! text = sprintf (['v 0 0 0\nv 1 0 0\nv 1 1 0\nvt 0 0\nvn 0 0 1\nf 1 2 3\nv 0 1 0\n', ...
%!                  'f 1/1 3/1 4/1\n# c\nf -4//1 -3//1 -1//1\nv 2 0 0\nv 2 1 0\nf 2/1/1 5/1/1 -1/1/1\n']);
%! [F, x] = meshdist_read_obj (fixture ('triangles.obj', text));
%! assert (F, [1 2 3; 1 3 4; 1 2 4; 2 5 6]);
%! assert (x', [0 1 1 0 2 2]);

%!test
%! ## Tabs as separators, and the fast path for plain triangles agreeing
%! ## with a round trip of a generated mesh.
%! [F, x, y, z] = make_icosphere (2);
%! text = [sprintf("v\t%.17g %.17g\t%.17g\n", [x y z]'), sprintf("f %d\t%d %d\n", F')];
%! [G, gx, gy, gz] = meshdist_read_mesh (fixture ('sphere.obj', text));
%! assert (G, F);
%! assert ([gx gy gz], [x y z]);

%!test
%! v3 = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
%! expect_bad_file (@meshdist_read_obj, 'empty.obj', "# nothing\n", 'empty.obj', 'the file is empty');
%! expect_bad_file (@meshdist_read_obj, 'novertex.obj', "vt 0 0\nf 1 2 3\n", 'novertex.obj', 'no vertices');
%! expect_bad_file (@meshdist_read_obj, 'v.obj', "v 0 0 0\nv 1 0\nv 0 1 0\nf 1 2 3\n", 'v.obj:2', 'expected "v x y z"');
%! expect_bad_file (@meshdist_read_obj, 'vtext.obj', "v 0 0 0\nv 1 a 0\nv 0 1 0\nf 1 2 3\n", 'vtext.obj:2', 'expected "v x y z"');
%! expect_bad_file (@meshdist_read_obj, 'two.obj', [v3 "f 1 2\n"], 'two.obj:4', 'at least three vertex numbers');
%! expect_bad_file (@meshdist_read_obj, 'zero.obj', [v3 "f 0 1 2\n"], 'zero.obj:4', 'nonzero integers');
%! expect_bad_file (@meshdist_read_obj, 'word.obj', [v3 "# c\nf 1 2 three\n"], 'word.obj:5', 'at least three vertex numbers');
%! expect_bad_file (@meshdist_read_obj, 'high.obj', [v3 "f 1 2 3\nf 1 2 4\n"], 'high.obj:5', 'vertex number 4 names no vertex \(the file has 3\)');
%! expect_bad_file (@meshdist_read_obj, 'back.obj', [v3 "f -1 -2 -4\n"], 'back.obj:4', 'vertex number -4 names no vertex');
%! ## A negative number counts from the vertices read so far, not the file's total.
%! expect_bad_file (@meshdist_read_obj, 'early.obj', "v 0 0 0\nv 1 0 0\nf -1 -2 -3\nv 0 1 0\n", 'early.obj:3', 'vertex number -3');

%!test
%! expect_bad_file (@meshdist_read_mesh, 'mesh.dae', "<x/>\n", 'mesh.dae', 'unknown mesh format "\.dae"; expected \.off, \.obj, \.ply or \.stl');

## ---- one-call distances

%!test
%! [F, x, y, z] = make_icosphere (3);
%! D = meshdist_distances (F, x, y, z, [1 5 9]);
%! h = meshdist ('init', int32 (F - 1), x, y, z);
%! assert (D, meshdist ('march', h, [1 5 9]));
%! meshdist ('deinit', h);
%! ## int32 faces, row coordinates, a V-by-3 vertex matrix, chunks of one
%! ## column: the same maps.
%! assert (meshdist_distances (int32 (F), x', y', z', [1 5 9]), D);
%! assert (meshdist_distances (F, [x y z], [1 5 9]), D);
%! assert (meshdist_distances (F, [x y z], [1 5 9], 'ChunkSize', 1), D);
%! assert (size (meshdist_distances (F, x, y, z, zeros (1, 0))), [numel(x) 0]);

%!test
%! ## The helper reads a source argument exactly as "march" does: the same
%! ## maps, or the same error identifier.
%! [F, x, y, z] = make_icosphere (1);
%! V = numel (x);
%! d0 = Inf (V, 2);  d0(3, 1) = 0;  d0([4 9], 2) = 0;
%! cases = {[1 2.9], [2.5 42], d0, [1; 5; 9], 43, 0.5, 0.4, NaN, {1}, single(1), zeros(0, 1)};
%! h = meshdist ('init', int32 (F - 1), x, y, z);
%! unwind_protect
%!   for k = 1:numel (cases)
%!     try
%!       expected = meshdist ('march', h, cases{k});
%!       expected_id = '';
%!     catch err
%!       expected_id = err.identifier;
%!     end
%!     try
%!       got = meshdist_distances (F, x, y, z, cases{k});
%!       got_id = '';
%!     catch err
%!       got_id = err.identifier;
%!     end
%!     assert (got_id, expected_id, sprintf ('case %d', k));
%!     if isempty (expected_id)
%!       assert (got, expected);
%!     end
%!   end
%! unwind_protect_cleanup
%!   meshdist ('deinit', h);
%! end_unwind_protect

%!test
%! [F, x, y, z] = make_icosphere (1);
%! fail ('meshdist_distances (F - 1, x, y, z, 1)', 'face row 1 names a vertex outside 1 \.\.\. 42');
%! fail ('meshdist_distances (F(:, 1:2), x, y, z, 1)', 'F must be an F-by-3 matrix');
%! fail ('meshdist_distances (F + 0.5, x, y, z, 1)', 'outside 1 \.\.\. 42');
%! fail ('meshdist_distances (F, x, y(1:3), z, 1)', 'x, y and z must be real vectors of one length');
%! fail ('meshdist_distances (F, [x y], 1)', 'x, y and z must be real vectors');
%! fail ('meshdist_distances (F, x, y, z)', 'usage');
%! fail ('meshdist_distances (F, x, y, z, 1, ''ChunkSize'', 0)', 'ChunkSize must be a whole number');
%! fail ('meshdist_distances (F, x, y, z, 1, ''ChunkSize'')', 'name-value pairs');
%! try
%!   meshdist_distances (F - 1, x, y, z, 1);
%! catch err
%!   assert (err.identifier, 'meshdist:badFaceIndex');
%! end

## ---- distance to a set, isolines, progress

%!test
%! ## One map for a set of sources: 0 at every source; one source gives the
%! ## same map as the one-call helper; far apart sources split the surface
%! ## between them, each vertex no farther than from its nearer source.
%! [F, x, y, z] = make_icosphere (3);
%! P = [x y z];
%! d = meshdist_distance_to_set (F, P, [5 5 9]);
%! assert (size (d), [numel(x) 1]);
%! assert (d([5 9]), [0; 0]);
%! assert (meshdist_distance_to_set (F, x, y, z, 5), meshdist_distances (F, P, 5));
%! [~, south] = min (z);
%! [~, north] = max (z);
%! D = meshdist_distances (F, P, [north south]);
%! d = meshdist_distance_to_set (F, P, [north south]);
%! assert (d <= min (D, [], 2) + 1e-12);
%! assert (max (d), pi / 2, 0.05);

%!test
%! [F, x, y, z] = make_icosphere (1);
%! fail ('meshdist_distance_to_set (F, x, y, z, [])', 'sources must be vertex numbers');
%! fail ('meshdist_distance_to_set (F, x, y, z, 2.5)', 'whole numbers in 1 \.\.\. 42');
%! fail ('meshdist_distance_to_set (F, x, y, z, 43)', 'whole numbers in 1 \.\.\. 42');
%! fail ('meshdist_distance_to_set (F, x, y, z)', 'usage');
%! try
%!   meshdist_distance_to_set (F, x, y, z, 0);
%! catch err
%!   assert (err.identifier, 'meshdist:badSources');
%! end

%!test
%! ## Isolines: the vertex matrix form gives the same segments; a level
%! ## through a face gives one segment on it; checks name what is wrong.
%! F = [1 2 3];
%! P = [0 0 0; 1 0 0; 0 1 0];
%! u = [0; 1; 1];
%! [X, Y, Z] = meshdist_isolines (F, P, u, 0.5);
%! assert (sortrows ([X(1:2) Y(1:2)]), [0 0.5; 0.5 0]);
%! assert (isnan ([X(3) Y(3) Z(3)]));
%! [X2, Y2, Z2] = meshdist_isolines (F, P(:, 1), P(:, 2), P(:, 3), u, 0.5);
%! assert ({X2, Y2, Z2}, {X, Y, Z});
%! ## Unreached corners leave their face out.
%! [X, Y] = meshdist_isolines (F, P, [0; 1; 9999999], 0.5);
%! assert (size (X, 2), 0);
%! bad = {'meshdist_isolines (F, P, u)',             'meshdist:badArgumentCount'
%!        'meshdist_isolines (F, P, u(1:2), 0.5)',    'meshdist:badValues'
%!        'meshdist_isolines (F, P, u, {0.5})',       'meshdist:badValues'
%!        'meshdist_isolines (F - 1, P, u, 0.5)',     'meshdist:badFaceIndex'
%!        'meshdist_isolines (F(1:2), P, u, 0.5)',    'meshdist:badFaces'
%!        'meshdist_isolines (F, P(:, 1:2), u, 0.5)', 'meshdist:badCoordinates'};
%! for k = 1:rows (bad)
%!   try
%!     eval ([bad{k, 1} ';']);
%!     error ('test:notRejected', '%s was accepted', bad{k, 1});
%!   catch err
%!     assert (err.identifier, bad{k, 2}, bad{k, 1});
%!   end
%! end

%!test
%! ## Progress in a terminal: nothing for short work; for long work at most
%! ## one line per second of it, and a closing line.
%! [F, x, y, z] = make_icosphere (1);
%! text = evalc ('meshdist_distances (F, [x y z], 1:20, ''ChunkSize'', 1);');
%! assert (isempty (strfind (text, 'done')));
%! [F, x, y, z] = make_icosphere (6);
%! started = tic ();
%! text = evalc ('meshdist_distances (F, [x y z], repmat (1:40, 1, 10), ''ChunkSize'', 8);');
%! seconds = toc (started);
%! lines = numel (strfind (text, ' so far'));
%! if seconds > 1.5   % (a machine fast enough to finish sooner shows nothing)
%!   assert (lines >= 1 && lines <= ceil (seconds));
%!   assert (! isempty (strfind (text, 'meshdist_distances: 400 of 400 done in')));
%! end

%!test
%! ## Closing a report twice, or from an older copy, is safe.
%! here = pwd ();
%! unwind_protect
%!   cd (fullfile (fileparts (which ('meshdist_distances')), 'private'));
%!   p = work_progress ('start', 'test', 10);
%!   old = p;
%!   p = work_progress (p, 5);
%!   p = work_progress (p, 'close');
%!   work_progress (p, 'close');
%!   work_progress (old, 'close');
%! unwind_protect_cleanup
%!   cd (here);
%! end_unwind_protect
