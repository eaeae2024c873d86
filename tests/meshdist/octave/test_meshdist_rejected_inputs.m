## Every input outside the module's contract gets a host error with an
## identifier, changes nothing, and leaves the module working.

%!function [F, x, y, z] = square ()
%!  F = int32 ([0 1 2; 1 3 2]);
%!  x = [0 1 0 1]; y = [0 0 1 1]; z = [0 0 0 0];
%!endfunction

## After a refused call the module still builds and marches a mesh correctly.
%!function assert_module_works ()
%!  [F, x, y, z] = square ();
%!  h = meshdist ('init', F, x, y, z);
%!  D = meshdist ('march', h, [1 4]);
%!  meshdist ('deinit', h);
%!  assert (D(:, 1)', [0 1 1 1 + sqrt(0.5)], 1e-12);
%!endfunction

%!shared F, x, y, z, h, D1, releaser
%! [F, x, y, z] = square ();
%! h = meshdist ('init', F, x, y, z);
%! releaser = onCleanup (@() meshdist ('deinit', h));   % once every block has run
%! D1 = meshdist ('march', h, 1);

## ---- argument counts and the command argument

%!test
%! cases = {@() meshdist (), 'meshdist:badArgumentCount', 'a command is needed'
%!          @() meshdist (1), 'meshdist:badCommand', 'the first argument must be the command text.*double'
%!          @() meshdist ({'init'}), 'meshdist:badCommand', '.*not a cell'
%!          @() meshdist (int8 ('init')), 'meshdist:badCommand', '.*int8'
%!          @() meshdist (true), 'meshdist:badCommand', '.*logical'};
%! for k = 1:rows (cases)
%!   assert_call_fails (cases{k, 1}, cases{k, 2}, ['^meshdist: ' cases{k, 3}]);
%!   assert_module_works ();
%! end

%!test
%! cases = {@() meshdist ('init', F, x, y), 'meshdist:badArgumentCount', 'init takes 5 inputs, not 4'
%!          @() meshdist ('init', F, x, y, z, z), 'meshdist:badArgumentCount', 'init takes 5 inputs, not 6'
%!          @() meshdist ('march', h), 'meshdist:badArgumentCount', 'march takes 3 inputs, not 2'
%!          ## Inputs after the third are name-value options.
%!          @() meshdist ('march', h, 1, 1), 'meshdist:badOption', 'march: argument 4 must be an option name'
%!          @() meshdist ('deinit'), 'meshdist:badArgumentCount', 'deinit takes 2 inputs, not 1'
%!          @() meshdist ('deinit', h, h), 'meshdist:badArgumentCount', 'deinit takes 2 inputs'};
%! for k = 1:rows (cases)
%!   assert_call_fails (cases{k, 1}, cases{k, 2}, ['^meshdist: ' cases{k, 3}]);
%!   assert_module_works ();
%! end

%!test
%! ## Too many outputs.
%! try
%!   [a, b] = meshdist ('init', F, x, y, z);
%!   error ('test:notRejected', 'accepted');
%! catch err
%!   assert (err.identifier, 'meshdist:tooManyOutputs');
%! end
%! try
%!   [a, b] = meshdist ('march', h, 1);
%!   error ('test:notRejected', 'accepted');
%! catch err
%!   assert (err.identifier, 'meshdist:tooManyOutputs');
%! end
%! try
%!   a = meshdist ('deinit', h);
%!   error ('test:notRejected', 'accepted');
%! catch err
%!   assert (err.identifier, 'meshdist:tooManyOutputs');
%!   assert (err.message, 'meshdist: deinit returns nothing, but 1 output was asked for: meshdist(''deinit'', handle)');
%! end
%! ## The refused "deinit" released nothing.
%! assert (meshdist ('march', h, 1), D1);

## ---- "init": faces

%!test
%! id = 'meshdist:badFaces';
%! cases = {@() meshdist ('init', double (F), x, y, z), id, 'init: argument 2 \(faces\) must be an F-by-3 int32 matrix.*2-by-3 double'
%!          @() meshdist ('init', int64 (F), x, y, z), id, '.*int64'
%!          @() meshdist ('init', uint32 (F), x, y, z), id, '.*uint32'
%!          @() meshdist ('init', F', x, y, z), id, '.*3-by-2 int32'
%!          @() meshdist ('init', F(:, 1:2), x, y, z), id, '.*2-by-2'
%!          @() meshdist ('init', int32 ([]), x, y, z), id, '.*0-by-0'
%!          @() meshdist ('init', cat (3, F, F), x, y, z), id, ''
%!          @() meshdist ('init', {F}, x, y, z), id, '.*cell'};
%! for k = 1:rows (cases)
%!   assert_call_fails (cases{k, 1}, cases{k, 2}, ['^meshdist: ' cases{k, 3}]);
%!   assert_module_works ();
%! end

%!test
%! ## Face indices outside 0 ... V-1, named by face row (1-based) and value.
%! id = 'meshdist:badFaceIndex';
%! cases = {@() meshdist ('init', int32 ([0 1 2; 1 4 2]), x, y, z), id, 'init: face row 2 \(column 2\) of argument 2 names vertex index 4, outside 0 \.\.\. 3'
%!          @() meshdist ('init', int32 ([0 1 2; 1 3 -1]), x, y, z), id, 'init: face row 2 \(column 3\).*index -1,'
%!          ## The classic slip: 1-based faces handed over unconverted.
%!          @() meshdist ('init', F + 1, x, y, z), id, 'init: face row 2 \(column 2\).*index 4.*int32\(F-1\)'
%!          @() meshdist ('init', int32 ([0 1 intmax('int32')]), x, y, z), id, '.*2147483647'
%!          @() meshdist ('init', int32 ([0 1 2]), [], [], []), id, '.*outside 0 \.\.\. -1'};
%! for k = 1:rows (cases)
%!   assert_call_fails (cases{k, 1}, cases{k, 2}, ['^meshdist: ' cases{k, 3}]);
%!   assert_module_works ();
%! end

## ---- "init": coordinates

%!test
%! id = 'meshdist:badCoordinates';
%! cases = {@() meshdist ('init', F, single (x), y, z), id, 'init: argument 3 \(x coordinates\) must be a real double vector.*single'
%!          @() meshdist ('init', F, x, int32 (y), z), id, 'init: argument 4 \(y coordinates\).*int32'
%!          @() meshdist ('init', F, x, y, z + 1i), id, 'init: argument 5 \(z coordinates\).*complex double'
%!          @() meshdist ('init', F, sparse (x), y, z), id, 'init: argument 3.*sparse double'
%!          @() meshdist ('init', F, [x; x], y, z), id, 'init: argument 3.*2-by-4 double'
%!          @() meshdist ('init', F, reshape ([x x], 1, 4, 2), y, z), id, 'init: argument 3'
%!          @() meshdist ('init', F, zeros (0, 4), y, z), id, 'init: argument 3.*0-by-4'
%!          @() meshdist ('init', F, zeros (1, 0), y, z), id, 'init: x, y and z must have one length V, but have 0, 4 and 4 values'
%!          @() meshdist ('init', F, {x}, y, z), id, 'init: argument 3.*cell'
%!          @() meshdist ('init', F, x, y(1:3), z), id, 'init: x, y and z must have one length V, but have 4, 3 and 4 values'
%!          @() meshdist ('init', F, x, y, [z 0]), id, '.*4, 4 and 5 values'};
%! for k = 1:rows (cases)
%!   assert_call_fails (cases{k, 1}, cases{k, 2}, ['^meshdist: ' cases{k, 3}]);
%!   assert_module_works ();
%! end

## ---- handles

%!test
%! id = 'meshdist:badHandle';
%! cases = {@() meshdist ('march', uint64 (12345), 1), id, 'march: the mesh handle 12345 names no live mesh'
%!          @() meshdist ('march', h + 8, 1), id, 'march: the mesh handle [0-9]+ names no live mesh'
%!          @() meshdist ('march', uint64 (0), 1), id, 'march: the mesh handle is 0, which stands for no mesh'
%!          @() meshdist ('march', double (h), 1), id, 'march: the second argument must be a mesh handle.*1-element double'
%!          @() meshdist ('march', int64 (h), 1), id, 'march: .*int64'
%!          @() meshdist ('march', [h h], 1), id, 'march: .*2-element uint64'
%!          @() meshdist ('march', 'h', 1), id, 'march: .*char'
%!          @() meshdist ('deinit', uint64 (12345)), id, 'deinit: the mesh handle 12345 names no live mesh'
%!          @() meshdist ('deinit', double (h)), id, 'deinit: the second argument must be a mesh handle'
%!          @() meshdist ('deinit', uint32 (0)), id, 'deinit: .*uint32'};
%! for k = 1:rows (cases)
%!   assert_call_fails (cases{k, 1}, cases{k, 2}, ['^meshdist: ' cases{k, 3}]);
%!   assert_module_works ();
%! end
%! ## None of that touched the real mesh.
%! assert (meshdist ('march', h, 1), D1);

%!test
%! ## A released mesh's handle is refused by "march" and by a second "deinit".
%! g = meshdist ('init', F, x, y, z);
%! copy = g;
%! meshdist ('deinit', g);
%! cases = {@() meshdist ('march', g, 1), 'meshdist:badHandle', 'march: the mesh handle [0-9]+ names no live mesh'
%!          @() meshdist ('deinit', copy), 'meshdist:badHandle', 'deinit: the mesh handle [0-9]+ names no live mesh'};
%! for k = 1:rows (cases)
%!   assert_call_fails (cases{k, 1}, cases{k, 2}, ['^meshdist: ' cases{k, 3}]);
%!   assert_module_works ();
%! end
%! assert (meshdist ('march', h, 1), D1);

%!test
%! ## Over many init/deinit pairs no new mesh gets the address of a released
%! ## one: every released handle stays refused, and "deinit" through an old
%! ## copy never releases a live mesh.
%! released = zeros (0, 1, 'uint64');
%! for k = 1:200
%!   g = meshdist ('init', F, x, y, z);
%!   assert (! any (released == g), sprintf ('pair %d got a released address', k));
%!   assert (meshdist ('march', g, 1), D1);
%!   for i = max (1, numel (released) - 3):numel (released)
%!     try
%!       meshdist ('deinit', released(i));
%!       error ('test:notRejected', 'a released handle was accepted');
%!     catch err
%!       assert (err.identifier, 'meshdist:badHandle');
%!     end
%!   end
%!   assert (meshdist ('march', g, 1), D1);
%!   meshdist ('deinit', g);
%!   released(end + 1) = g;
%! end
%! for i = 1:numel (released)
%!   assert_call_fails (@() meshdist ('march', released(i), 1), 'meshdist:badHandle', '^meshdist: march: the mesh handle [0-9]+ names no live mesh');
%!   assert_module_works ();
%! end
%! assert (meshdist ('march', h, 1), D1);

## ---- "march": source numbers

%!test
%! id = 'meshdist:badSources';
%! cases = {@() meshdist ('march', h, NaN), id, 'march: source number NaN \(column 1 of argument 3\) names no vertex; source numbers are 1-based vertex numbers 1 \.\.\. 4'
%!          @() meshdist ('march', h, [1 Inf]), id, 'march: source number Inf \(column 2'
%!          @() meshdist ('march', h, -Inf), id, 'march: source number -Inf'
%!          @() meshdist ('march', h, 0), id, 'march: source number 0 '
%!          @() meshdist ('march', h, [2 3 5]), id, 'march: source number 5 \(column 3'
%!          @() meshdist ('march', h, 5.5), id, 'march: source number 5.5 '
%!          @() meshdist ('march', h, -0.5), id, 'march: source number -0.5 '
%!          @() meshdist ('march', h, 1e300), id, 'march: source number 1e\+300'
%!          @() meshdist ('march', h, -2^31), id, 'march: source number -2147483648'};
%! for k = 1:rows (cases)
%!   assert_call_fails (cases{k, 1}, cases{k, 2}, ['^meshdist: ' cases{k, 3}]);
%!   assert_module_works ();
%! end
%! ## Just inside: 4.99 is vertex 3 (0-based), 0.01 is vertex 0.
%! assert (meshdist ('march', h, [4.99 0.01]), meshdist ('march', h, [4 1]));

## ---- "march": the third argument's class and shape

%!test
%! id = 'meshdist:badInitialValues';
%! cases = {@() meshdist ('march', h, int32 (1)), id, 'march: argument 3 must be a real double matrix.*int32'
%!          @() meshdist ('march', h, single (1)), id, 'march: argument 3 .*single'
%!          @() meshdist ('march', h, 1 + 1i), id, 'march: argument 3 .*complex double'
%!          @() meshdist ('march', h, sparse ([0; 1; 1; 1])), id, 'march: argument 3 .*sparse double'
%!          @() meshdist ('march', h, {1}), id, 'march: argument 3 .*cell'
%!          @() meshdist ('march', h, true), id, 'march: argument 3 .*logical'
%!          @() meshdist ('march', h, zeros (4, 1, 2)), id, 'march: argument 3 '
%!          @() meshdist ('march', h, zeros (3, 2)), id, 'march: argument 3 has 3 rows; initial distances need one row per vertex \(4\)'
%!          @() meshdist ('march', h, zeros (5, 1)), id, 'march: argument 3 has 5 rows'
%!          @() meshdist ('march', h, zeros (2, 4)), id, 'march: argument 3 has 2 rows'};
%! for k = 1:rows (cases)
%!   assert_call_fails (cases{k, 1}, cases{k, 2}, ['^meshdist: ' cases{k, 3}]);
%!   assert_module_works ();
%! end
%! assert (meshdist ('march', h, 1), D1);

%!test
%! ## Initial values the march copes with on its own: NaN, -Inf and values
%! ## below -9999999 are not rejected, and the module keeps working.
%! D = meshdist ('march', h, [0 NaN -Inf -1e8; 9999999 9999999 0 0; Inf 0 Inf Inf; Inf Inf Inf Inf]);
%! assert (size (D), [4 4]);
%! assert (D(:, 1), D1);
%! assert (meshdist ('march', h, 1), D1);

