## The commands of the meshdist module on valid input: how the command text
## is read, how "march" reads its third argument, and what the results hold.

## A unit square cut along the diagonal 1-2 (0-based), plus vertex 4 that no
## face names: it is reachable only as a source of its own.
%!function [F, x, y, z] = square_with_loose_vertex ()
%!  F = int32 ([0 1 2; 1 3 2]);
%!  x = [0 1 0 1 5]; y = [0 0 1 1 5]; z = [0 0 0 0 0];
%!endfunction

%!shared F, x, y, z, h, far, releaser
%! [F, x, y, z] = square_with_loose_vertex ();
%! h = meshdist ('init', F, x, y, z);
%! releaser = onCleanup (@() meshdist ('deinit', h));   % once every block has run
%! far = 9999999;

%!test
%! ## Command words ignore ASCII case.
%! D = meshdist ('march', h, 1);
%! h2 = meshdist ('INIT', F, x, y, z);
%! assert (meshdist ('March', h2, 1), D);
%! assert (meshdist ('mArCh', h2, 1), D);
%! meshdist ('DeInit', h2);
%! assert (meshdist ('MARCH', h, 1), D);

%!test
%! ## Any other text prints exactly "Invalid command", without a line end.
%! for word = {'initialize', 'init ', ' init', '', 'marc', 'marchx', 'deinit2', 'in it', 'clear'}
%!   assert (evalc (sprintf ('meshdist (''%s'')', word{1})), 'Invalid command');
%! end
%! assert (evalc ('meshdist (blanks (0))'), 'Invalid command');

%!test
%! ## The whole word counts: a NUL after a command word makes another word,
%! ## which neither marches nor releases the mesh (the text becomes NUL
%! ## terminated inside the module, so a prefix comparison would take it).
%! h2 = meshdist ('init', F, x, y, z);
%! calls = {{['march' char(0) 'zzz'], h2, 1}, {['deinit' char(0) '!'], h2}, {['init' char(0)], F, x, y, z}, ...
%!          {['MARCH' char(0)], h2, 1}, {[char(0) 'march'], h2, 1}, {['Deinit' char([0 0])], h2}};
%! for k = 1:numel (calls)
%!   assert (evalc ('meshdist (calls{k}{:})'), 'Invalid command', sprintf ('call %d', k));
%! end
%! ## The mesh is still alive: neither "deinit" above released it.
%! assert (meshdist ('march', h2, 2), meshdist ('march', h, 2));
%! meshdist ('deinit', h2);
%! ## Option names are whole words too.
%! assert_call_fails (@() meshdist ('march', h, 1, ['Threads' char(0)], 2), 'meshdist:badOption');

%!test
%! ## An invalid command creates no output.
%! text = evalc ('try, v = meshdist (''initialize''); catch, end');
%! assert (text, 'Invalid command');
%! assert (exist ('v', 'var'), 0);

%!test
%! ## A one-column command is read whole: the length is the larger dimension.
%! h2 = meshdist ('init'(:), F, x, y, z);
%! assert (size ('init'(:)), [4 1]);
%! assert (meshdist ('march'(:), h2, 2), meshdist ('march', h, 2));
%! meshdist ('deinit'(:), h2);

%!test
%! ## A command text longer than 1023 characters is invalid, also when it
%! ## starts with a command word.
%! assert (evalc ('meshdist (repmat (''a'', 1, 5000))'), 'Invalid command');
%! assert (evalc ('meshdist ([''init'', blanks(1020)])'), 'Invalid command');
%! assert (evalc ('meshdist ([''march'', blanks(3000)])'), 'Invalid command');
%! assert (evalc ('meshdist (repmat (''init'', 1, 300))'), 'Invalid command');

%!test
%! ## "init" returns a 1-by-1 unsigned integer of address width, also in a
%! ## statement call (it becomes ans).
%! assert (class (h), 'uint64');
%! assert (size (h), [1 1]);
%! assert (h ~= 0);
%! meshdist ('init', F, x, y, z);
%! h2 = ans;
%! assert (class (h2), 'uint64');
%! assert (h2 ~= h);
%! assert (meshdist ('march', h2, 4), meshdist ('march', h, 4));
%! meshdist ('deinit', h2);

%!test
%! ## Source numbers are 1-based; (value - 1.0) is truncated toward zero.
%! D = meshdist ('march', h, [1.0, 2.9, 0.5, 2, 1, 5.99]);
%! assert (size (D), [5 6]);
%! assert (D(:, 2), D(:, 4));    # 2.9 is vertex 1, as 2 is
%! assert (D(:, 3), D(:, 1));    # 0.5 is vertex 0, as 1.0 is
%! assert (D(:, 6), meshdist ('march', h, 5));
%! assert (D(1, 1), 0);
%! assert (D(2, 4), 0);
%! assert (D(:, 1)', [0 1 1 D(4, 1) far]);
%! assert (D(4, 1), 1 + sqrt (0.5), 1e-12);  # the march takes two edges around the long diagonal

%!test
%! ## Each source is its own run; the same source twice gives equal columns.
%! D = meshdist ('march', h, [3 1 3]);
%! assert (D(:, 1), D(:, 3));
%! assert (D(:, 2), meshdist ('march', h, 1));
%! ## Vertices that cannot be reached carry 9999999, not infinity.
%! assert (D(5, :), [far far far]);
%! loose = meshdist ('march', h, 5);
%! assert (loose', [far far far far 0]);

%!test
%! ## One row always means source numbers, whatever the mesh's size: on a
%! ## mesh of a single vertex, [1] is source 1 (distance 0), not an
%! ## initial distance of 1.
%! h1 = meshdist ('init', zeros (0, 3, 'int32'), 3, 4, 5);
%! assert (meshdist ('march', h1, 1), 0);
%! assert (meshdist ('march', h1, [1 1 1]), [0 0 0]);
%! meshdist ('deinit', h1);
%! ## On the 5-vertex mesh a 1-by-5 row is five sources, not one field.
%! assert (size (meshdist ('march', h, [1 2 3 4 5])), [5 5]);

%!test
%! ## Field mode: columns of initial distances, read in place.
%! init = [0; far; far; far; far];
%! assert (meshdist ('march', h, init), meshdist ('march', h, 1));
%! ## A column whose values are all far (9999999 or more, or +Inf) stays far.
%! cols = [far * ones(5, 1), Inf(5, 1), [far; Inf; 1e300; far; Inf]];
%! assert (meshdist ('march', h, cols), far * ones (5, 3));
%! ## Several start values; a start value above what the march finds is lowered.
%! D = meshdist ('march', h, [0; 0.25; Inf; 7; Inf]);
%! assert (D(1:2), [0; 0.25]);
%! assert (D(3), 1);
%! assert (D(4) < 7);
%! ## The caller's array is not written to.
%! values = [0; far; far; far; far];
%! copy = values;
%! meshdist ('march', h, values);
%! assert (values, copy);

%!test
%! ## No columns: a V-by-0 result and no march.
%! assert (size (meshdist ('march', h, zeros (1, 0))), [5 0]);
%! assert (size (meshdist ('march', h, zeros (5, 0))), [5 0]);
%! assert (size (meshdist ('march', h, [])), [5 0]);

%!test
%! ## The same input always gives the same matrix, whatever ran in between.
%! before = meshdist ('march', h, [2 4]);
%! meshdist ('march', h, [0; 0.1; 0.2; 0.3; 0]);
%! assert (meshdist ('march', h, [2 4]), before);

%!test
%! ## Two meshes are independent: releasing one leaves the other usable.
%! [G, gx, gy, gz] = make_jittered_grid (5, 0.2, 3);
%! a = meshdist ('init', int32 (G - 1), gx, gy, gz);
%! b = meshdist ('init', F, x, y, z);
%! Da = meshdist ('march', a, 1);
%! Db = meshdist ('march', b, 1);
%! assert (size (Da), [25 1]);
%! meshdist ('deinit', b);
%! assert (meshdist ('march', a, 1), Da);
%! assert (meshdist ('march', h, 1), Db);
%! meshdist ('deinit', a);

%!test
%! ## A handle of value 0 stands for no mesh; "deinit" ignores it.
%! meshdist ('deinit', uint64 (0));
%! assert (meshdist ('march', h, 1)(1), 0);

%!test
%! ## An empty mesh and a mesh without faces are meshes too.
%! e = meshdist ('init', zeros (0, 3, 'int32'), [], [], []);
%! assert (size (meshdist ('march', e, zeros (0, 2))), [0 2]);
%! meshdist ('deinit', e);
%! ## Empty columns and rows (a column of an empty point set) are vectors
%! ## of no values, like [].
%! P = zeros (0, 3);
%! for c = {{P(:, 1), P(:, 2), P(:, 3)}, {zeros(1, 0), zeros(1, 0), zeros(1, 0)}, {[], zeros(0, 1), zeros(1, 0)}}
%!   e = meshdist ('init', zeros (0, 3, 'int32'), c{1}{:});
%!   assert (size (meshdist ('march', e, zeros (0, 1))), [0 1]);
%!   meshdist ('deinit', e);
%! end
%! p = meshdist ('init', zeros (0, 3, 'int32'), [0 1 2], [0 0 0], [0 0 0]);
%! assert (meshdist ('march', p, 2), [far; 0; far]);
%! meshdist ('deinit', p);

