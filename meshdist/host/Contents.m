% meshdist and colslope: geodesic distances on triangle meshes, and the slope of ||CA-B||_{2,1}.
%
% Modules
%   meshdist                  - Geodesic distance maps on triangle meshes by fast marching ("init", "march", "deinit").
%   colslope                  - Gradient of the sum of the column norms of C*A - B with respect to C.
%
% Distances in one call
%   meshdist_distances        - Geodesic distance maps from many sources (build, march in chunks, release).
%   meshdist_distance_to_set  - Geodesic distance to the nearest of a set of source vertices, as one map.
%   meshdist_distance_matrix  - Geodesic distances among sample vertices (K-by-K), on every processor.
%   meshdist_farthest_samples - Farthest-point sampling: each sample the vertex farthest from those before.
%
% Surface points and shortest paths
%   meshdist_distances_from_points - Geodesic distance maps from points inside faces (face and barycentric coordinates).
%   meshdist_path             - Shortest geodesic path: steepest descent of a distance map to its source.
%   meshdist_path_between     - Geodesic path and distance between two points (vertices or surface points) in one call.
%
% Pictures
%   meshdist_plot             - Draws a per-vertex value on a mesh: colour, shading, isolines, sources.
%   meshdist_isolines         - Isolines (level curves) of a per-vertex value on a triangle mesh.
%
% Mesh files
%   meshdist_read_mesh        - Reads an OFF, OBJ, PLY or STL file, chosen by extension.
%   meshdist_read_off         - Reads an OFF file.
%   meshdist_read_obj         - Reads a Wavefront OBJ file.
%   meshdist_read_ply         - Reads a PLY file (ASCII or binary).
%   meshdist_read_stl         - Reads an STL file (ASCII or binary), joining coincident corners.
%   meshdist_sample_mesh      - Path of the sample mesh shipped with the toolbox.
%
% Faces are 1-based F-by-3 matrices in the helpers and 0-based int32 in the
% meshdist module itself (int32 (F - 1)); vertices are x, y, z vectors or a
% V-by-3 matrix. Type "help name" for any of them.
