% MESHDIST  Geodesic distance maps on triangle meshes by fast marching.
%
%   handle = meshdist ('init', int32 (F - 1), x, y, z)
%   D = meshdist ('march', handle, sources)
%   D = meshdist ('march', handle, initialDistances)
%   D = meshdist ('march', handle, ..., 'Threads', n, 'Targets', t)
%   meshdist ('deinit', handle)
%
% A mesh is built once ("init"), any number of distance maps are computed
% on it ("march"), and it is released at the end ("deinit"). The distances
% come from first-order fast marching with the unfolding of obtuse corners.
%
% "init" takes the faces as an F-by-3 int32 matrix of 0-based vertex
% indices (int32 (F - 1) converts the usual 1-based double face matrix) and
% the vertex coordinates x, y, z as real double vectors of V values each.
% It returns a 1-by-1 uint64 handle naming the mesh. NaN and Inf
% coordinates are taken as they are, without a word: such a vertex is never
% reached (9999999), and a map from it reaches no other vertex. The helpers
% (meshdist_distances and the others) refuse them instead, with
% meshdist:badCoordinates naming the first such vertex.
%
% "march" reads its third argument by its row count:
%   - one row: 1-based source vertex numbers (a fraction is cut toward zero
%     after subtracting 1, so 2.9 is vertex 2); D is V-by-K, column k the
%     distance from sources(k), which is 0 there;
%   - V rows: initial distances, one map per column; values of 9999999 or
%     more, and Inf, mean "no distance yet". Zeros at several vertices give
%     the distance to the nearest of them in one map.
% Vertices the front never reaches (another component) get 9999999.
%
% Options of "march", as name-value pairs after the three arguments (names
% ignore case; a later pair overrides an earlier one):
%   'Threads', n   the K maps run on n threads (a whole number, at least 1;
%                  no more threads start than there are maps or processors).
%                  Every map has the same bits for any n. Without the option
%                  no thread is started. Each thread holds a working state of
%                  20 bytes per vertex (28 with 'Targets').
%   'Targets', t   D is numel(t)-by-K and holds only rows t of every map, in
%                  the order given (1-based vertex numbers, repeats allowed):
%                  D(:, k) of this call equals D(t, k) of the call without it.
%                  Each map stops as soon as every target's distance is final
%                  (a vertex's distance never changes once the front has
%                  accepted it), so near targets cost only their
%                  neighbourhood; the call holds one more byte per vertex.
% First-order distances are not symmetric: the distance from a to b and
% that from b to a differ slightly (by the scheme's error).
%
% "deinit" releases the mesh; its handle is refused from then on.
% `clear meshdist`, `clear all` and leaving the host release every mesh.
% The command words ignore case; any other text prints "Invalid command".
%
% Errors (each leaves the session and every mesh as they were):
%   meshdist:badArgumentCount  wrong number of inputs (init 5, march 3 and
%                              options, deinit 2)
%   meshdist:tooManyOutputs    more outputs than the command gives
%   meshdist:badCommand        the first argument is not text
%   meshdist:badFaces          faces not an F-by-3 int32 matrix
%   meshdist:badFaceIndex      a face names a vertex outside 0 ... V-1
%   meshdist:badCoordinates    x, y, z not real double vectors of one length
%   meshdist:badHandle         not a live handle made by "init"
%   meshdist:badSources        a source number names no vertex
%   meshdist:badInitialValues  the third argument of "march" is not a real
%                              double matrix with 1 or V rows
%   meshdist:badOption         an input after the third names no option, or
%                              an option has no value
%   meshdist:badThreads        'Threads' is not a whole number >= 1
%   meshdist:badTargets        'Targets' is not a real double vector of
%                              vertex numbers 1 ... V
%   meshdist:outOfMemory       the mesh, the result or a working state could
%                              not be allocated
%
% Example:
%   [F, x, y, z] = meshdist_read_mesh (meshdist_sample_mesh ());
%   h = meshdist ('init', int32 (F - 1), x, y, z);
%   D = meshdist ('march', h, [1 17 250]);       % three maps
%   d0 = Inf (numel (x), 1);  d0([1 500]) = 0;
%   d = meshdist ('march', h, d0);               % distance to the nearer of two
%   T = meshdist ('march', h, 1:400, 'Threads', 8, 'Targets', 1:400);  % 400-by-400
%   meshdist ('deinit', h);
%
% The helpers meshdist_distances, meshdist_distance_to_set and
% meshdist_plot do the whole round in one call.
%
% See also meshdist_distances, meshdist_distance_to_set, meshdist_read_mesh,
% meshdist_plot, meshdist_isolines.
