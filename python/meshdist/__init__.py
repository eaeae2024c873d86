"""Geodesic distance maps on triangle meshes by fast marching.

The same C++ core as the Octave module ``meshdist``, with numpy arrays in
and out: V is n-by-3 float64, F m-by-3 integers with 0-based vertex
indices, and every map is bit for bit the Octave module's map.

    Mesh(V, F)                     a mesh built once, queried many times
    Mesh.distances(sources, ...)   (K, n) maps, row k from sources[k]
    Mesh.march(initial, ...)       maps from initial distances
    Mesh.distance_to_set(sources)  (n,) distance to the nearest source
    distance_matrix(V, F, samples) (K, K) distances among samples
    farthest_point_samples(V, F, k)
    read_mesh(path) -> V, F        OFF, OBJ, PLY, STL
    plot(V, F, u, ...)             a picture of a per-vertex value
    FAR_DISTANCE                   9999999.0, the distance of unreached vertices

Example::

    >>> import meshdist
    >>> V, F = meshdist.read_mesh("examples/data/bumpy_torus.off")  # doctest: +SKIP
    >>> D = meshdist.Mesh(V, F).distances(range(8))                  # doctest: +SKIP
"""
from ._mesh import FAR_DISTANCE, Mesh
from ._helpers import distance_matrix, farthest_point_samples
from ._plot import plot
from ._readers import read_mesh

__all__ = ["FAR_DISTANCE", "Mesh", "distance_matrix", "farthest_point_samples", "read_mesh", "plot"]
