% MESHDIST  Geodesic distance maps on triangle meshes by fast marching.
%
%   handle = meshdist ('init', int32 (F - 1), x, y, z)
%   D = meshdist ('march', handle, sources)
%   D = meshdist ('march', handle, initialDistances)
%   meshdist ('deinit', handle)
%
% A mesh is built once ("init"), any number of distance maps are computed
% on it ("march"), and it is released at the end ("deinit"). The distances
% come from first-order fast marching with the unfolding of obtuse corners.
%
% "init" takes the faces as an F-by-3 int32 matrix of 0-based vertex
% indices (int32 (F - 1) converts the usual 1-based double face matrix) and
% the vertex coordinates x, y, z as real double vectors of V values each.
% It returns a 1-by-1 uint64 handle naming the mesh.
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
% "deinit" releases the mesh; its handle is refused from then on.
% `clear meshdist`, `clear all` and leaving the host release every mesh.
% The command words ignore case; any other text prints "Invalid command".
%
% Errors (each leaves the session and every mesh as they were):
%   meshdist:badArgumentCount  wrong number of inputs (init 5, march 3, deinit 2)
%   meshdist:tooManyOutputs    more outputs than the command gives
%   meshdist:badCommand        the first argument is not text
%   meshdist:badFaces          faces not an F-by-3 int32 matrix
%   meshdist:badFaceIndex      a face names a vertex outside 0 ... V-1
%   meshdist:badCoordinates    x, y, z not real double vectors of one length
%   meshdist:badHandle         not a live handle made by "init"
%   meshdist:badSources        a source number names no vertex
%   meshdist:badInitialValues  the third argument of "march" is not a real
%                              double matrix with 1 or V rows
%   meshdist:outOfMemory       the mesh or the result could not be allocated
%
% Example:
%   [F, x, y, z] = meshdist_read_mesh ('bumpy_torus.off');
%   h = meshdist ('init', int32 (F - 1), x, y, z);
%   D = meshdist ('march', h, [1 17 250]);       % three maps
%   d0 = Inf (numel (x), 1);  d0([1 500]) = 0;
%   d = meshdist ('march', h, d0);               % distance to the nearer of two
%   meshdist ('deinit', h);
%
% The helpers meshdist_distances, meshdist_distance_to_set and
% meshdist_plot do the whole round in one call.
%
% See also meshdist_distances, meshdist_distance_to_set, meshdist_read_mesh,
% meshdist_plot, meshdist_isolines.
