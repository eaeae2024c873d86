## The distance matrix among samples and farthest-point sampling, checked
## against the raw "march" calls on small meshes.

%!shared F, x, y, z, V, full
%! [F, x, y, z] = make_jittered_grid (14, 0.4, 5);
%! V = numel (x);
%! h = meshdist ('init', int32 (F - 1), x, y, z);
%! full = meshdist ('march', h, 1:V);
%! meshdist ('deinit', h);

%!test
%! ## Column k holds rows `samples` of the map from samples(k), whatever the
%! ## threads, chunks, orientation of the samples and form of the vertices.
%! s = [5 190 17 17 100 1 V 42];
%! expected = full(s, s);
%! assert (isequal (meshdist_distance_matrix (F, x, y, z, s), expected));
%! assert (isequal (meshdist_distance_matrix (F, [x y z], s', 'Threads', 1), expected));
%! assert (isequal (meshdist_distance_matrix (F, x, y, z, s, 'chunksize', 3, 'Threads', 2), expected));
%! assert (isequal (meshdist_distance_matrix (F, x, y, z, s, 'Symmetric', true), (expected + expected') / 2));
%! assert (isequal (meshdist_distance_matrix (F, x, y, z, s, 'Symmetric', 0), expected));
%! ## First-order distances are not symmetric, which is why the option exists.
%! assert (any (any (expected != expected')));
%! assert (size (meshdist_distance_matrix (F, x, y, z, [])), [0 0]);

%!test
%! bad = {
%!   {[1 0]},                        'meshdist:badSources'
%!   {[1 V+1]},                      'meshdist:badSources'
%!   {[1 2.5]},                      'meshdist:badSources'
%!   {ones(2)},                      'meshdist:badSources'
%!   {[1 2], 'Symmetric'},           'meshdist:badArgumentCount'
%!   {[1 2], 'Symmetric', 2},        'meshdist:badOption'
%!   {[1 2], 'Threads', 0},          'meshdist:badThreads'
%!   {[1 2], 'ChunkSize', 0.5},      'meshdist:badOption'
%!   {[1 2], 'Targets', 3},          'meshdist:badOption'
%!   {[1 2], 3, 4},                  'meshdist:badOption'
%! };
%! for i = 1:rows (bad)
%!   assert_call_fails (@() meshdist_distance_matrix (F, x, y, z, bad{i, 1}{:}), bad{i, 2});
%! end
%! assert_call_fails (@() meshdist_distance_matrix (F, x, y), 'meshdist:badArgumentCount');

%!test
%! ## Each sample is the vertex farthest from the ones before (the least of
%! ## their raw maps), the first one given or vertex 1.
%! for first = {{}, {'First', 77}, {'first', V, 'Threads', 1}}
%!   [s, d] = meshdist_farthest_samples (F, x, y, z, 12, first{1}{:});
%!   assert (size (s), [1 12]);
%!   if isempty (first{1})
%!     assert (s(1), 1);
%!   else
%!     assert (s(1), first{1}{2});
%!   end
%!   for i = 2:12
%!     [~, farthest] = max (min (full(:, s(1:i-1)), [], 2));
%!     assert (s(i), farthest);
%!   end
%!   assert (isequal (d, min (full(:, s), [], 2)));
%! end
%! ## Asked for every vertex, it gives each once.
%! assert (sort (meshdist_farthest_samples (F, [x y z], V)), 1:V);
%! [s, d] = meshdist_farthest_samples (F, x, y, z, 0);
%! assert (size (s), [1 0]);
%! assert (d, Inf (V, 1));

%!test
%! ## On two pieces the second sample goes to the piece not yet reached.
%! [G, gx, gy, gz] = make_jittered_grid (6, 0.2, 2);
%! n = numel (gx);
%! s = meshdist_farthest_samples ([F; G + V], [x; gx + 50], [y; gy], [z; gz], 3, 'First', 3);
%! assert (s(1:2) <= [V V+n] & s(1:2) >= [1 V+1]);

%!test
%! bad = {
%!   {V + 1},                   'meshdist:badSampleCount'
%!   {-1},                      'meshdist:badSampleCount'
%!   {1.5},                     'meshdist:badSampleCount'
%!   {[2 3]},                   'meshdist:badSampleCount'
%!   {3, 'First', 0},           'meshdist:badSources'
%!   {3, 'First', V + 1},       'meshdist:badSources'
%!   {3, 'Threads', 1.5},       'meshdist:badThreads'
%!   {3, 'Samples', 1},         'meshdist:badOption'
%!   {3, 'First'},              'meshdist:badArgumentCount'
%! };
%! for i = 1:rows (bad)
%!   assert_call_fails (@() meshdist_farthest_samples (F, x, y, z, bad{i, 1}{:}), bad{i, 2});
%! end
