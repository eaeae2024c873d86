## The host-side helpers: the one-call distance functions, isolines, the
## checks every helper makes of a mesh, and the progress report.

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
%! ## Chunks sized from the thread count, and the same bits on threads.
%! S = repmat (1:numel (x), 1, 3);
%! assert (isequal (meshdist_distances (F, x, y, z, S, 'Threads', 3), meshdist_distances (F, x, y, z, S)));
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
%! ## Errors about the sources name the helper's own argument, with the
%! ## column counted over all chunks, not "march" and its argument 3.
%! [F, x, y, z] = make_icosphere (1);
%! cases = {{[1; 5; 9]},             'meshdist:badInitialValues', '^meshdist_distances: sources has 3 rows; initial distances need one row per vertex \(42\)'
%!          {[1 2 3 43], 'ChunkSize', 2}, 'meshdist:badSources', '^meshdist_distances: source number 43 \(column 4 of sources\) names no vertex'
%!          {int32(1)},              'meshdist:badInitialValues', '^meshdist_distances: sources must be a real double matrix'
%!          {zeros(1, 0, 'int32')},  'meshdist:badInitialValues', '^meshdist_distances: sources must be a real double matrix'};
%! for k = 1:rows (cases)
%!   assert_call_fails (@() meshdist_distances (F, x, y, z, cases{k, 1}{:}), cases{k, 2}, cases{k, 3});
%! end

%!test
%! ## NaN and Inf coordinates, which the module would take without a word,
%! ## are refused by every helper, naming the first such vertex.
%! [F, x, y, z] = make_icosphere (1);
%! u = zeros (size (x));
%! calls = {@meshdist_distances, {1}; @meshdist_distance_to_set, {1}; @meshdist_distance_matrix, {[1 2]}
%!          @meshdist_farthest_samples, {2}; @meshdist_isolines, {u, 0.5}; @meshdist_plot, {u, 'File', 'x.png'}};
%! for bad = {{7, 'x', NaN}, {9, 'y', Inf}, {9, 'z', -Inf}}
%!   [v, axis, value] = bad{1}{:};
%!   P = [x y z];
%!   P(v, axis - 'w') = value;
%!   P(v + 1, 1) = NaN;   % only the first bad vertex is named
%!   for k = 1:rows (calls)
%!     name = func2str (calls{k, 1});
%!     assert_call_fails (@() calls{k, 1} (F, P, calls{k, 2}{:}), 'meshdist:badCoordinates', ...
%!                        sprintf ('^%s: vertex %d has a coordinate that is not finite', name, v));
%!     assert_call_fails (@() calls{k, 1} (F, P(:, 1), P(:, 2), P(:, 3), calls{k, 2}{:}), 'meshdist:badCoordinates', ...
%!                        sprintf ('vertex %d ', v));
%!   end
%! end
%! ## The picture is PNG data: a file name that says otherwise is refused.
%! assert_call_fails (@() meshdist_plot (F, [x y z], u, 'File', 'x.jpg'), 'meshdist:badOption', ...
%!                    'File must name a \.png file, not "x\.jpg"');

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
%! ## Progress of a helper in a terminal: nothing for short work; for work
%! ## of any length at most one line per second of it, a closing line when
%! ## (and only when) a line was printed, and no line for the last step.
%! [F, x, y, z] = make_icosphere (1);
%! text = evalc ('meshdist_distances (F, [x y z], 1:20, ''ChunkSize'', 1);');
%! assert (text, '');
%! [F, x, y, z] = make_icosphere (6);
%! started = tic ();
%! text = evalc ('meshdist_distances (F, [x y z], repmat (1:40, 1, 10), ''ChunkSize'', 8);');
%! seconds = toc (started);
%! lines = regexp (text, '[^\n]*\n', 'match');
%! progress = lines(1:end - (numel (lines) > 0));
%! assert (numel (progress) <= ceil (seconds));
%! assert (all (! cellfun (@isempty, regexp (progress, '^meshdist_distances: [0-9]+ of 400 done, [0-9]+ s so far, (about [0-9]+ s|under a second) left\n$'))));
%! assert (isempty (strfind (text, '400 of 400 done,')));
%! if isempty (lines)
%!   assert (text, '');
%! else
%!   assert (! isempty (regexp (lines{end}, '^meshdist_distances: 400 of 400 done in [0-9.]+ s\n$', 'once')));
%! end

%!test
%! ## The report itself, with time passing: quiet in the first second, then
%! ## a line; none within a second of the last one, none for the last step
%! ## (the closing line says it); closing again, or from the older copy an
%! ## onCleanup holds, prints nothing more.
%! here = pwd ();
%! unwind_protect
%!   cd (fullfile (fileparts (which ('meshdist_distances')), 'private'));
%!   p = work_progress ('start', 'test', 10);
%!   old = p;
%!   assert (evalc ('p = work_progress (p, 2);'), '');
%!   pause (1.05);
%!   text = evalc ('p = work_progress (p, 5);');
%!   assert (! isempty (regexp (text, '^test: 5 of 10 done, [0-9]+ s so far, about [0-9]+ s left\n$', 'once')), text);
%!   assert (evalc ('p = work_progress (p, 6);'), '');
%!   pause (1.05);
%!   assert (evalc ('p = work_progress (p, 10);'), '');
%!   text = evalc ('p = work_progress (p, ''close'');');
%!   assert (! isempty (regexp (text, '^test: 10 of 10 done in [0-9.]+ s\n$', 'once')), text);
%!   assert (evalc ('work_progress (p, ''close'');'), '');
%!   assert (evalc ('work_progress (old, ''close'');'), '');
%! unwind_protect_cleanup
%!   cd (here);
%! end_unwind_protect
