"""Calls that build a mesh, run many maps on it in chunks and release it.

Ctrl-C (KeyboardInterrupt) takes effect between chunks, as in the Octave
helpers; the mesh is released whatever happens.
"""
from __future__ import annotations

from typing import Optional, Tuple, Union

import numpy as np

from . import _arguments as arguments
from ._mesh import IndexLike, Mesh


def distance_matrix(V: np.ndarray, F: np.ndarray, samples: IndexLike, symmetric: bool = False,
                    threads: Optional[int] = None, chunk_size: Optional[int] = None) -> np.ndarray:
    """Geodesic distances among K sample vertices, a (K, K) float64 array.

    ``D[k, i]`` is the distance from ``samples[k]`` to ``samples[i]``: row k
    is the map from samples[k] kept at the samples, exactly
    ``Mesh(V, F).distances(samples, targets=samples)``, computed chunk by
    chunk straight into D, never holding an n-long map per sample. This is
    the transpose of the Octave helper meshdist_distance_matrix, whose
    column k is the map from samples(k) (each host keeps a map contiguous).

    First-order fast marching is not symmetric: D[k, i] and D[i, k] differ
    by the scheme's error. With symmetric=True the result is their mean,
    (D + D.T) / 2, bit for bit the transpose of the host's symmetric matrix.

    samples: a vector of 0-based vertex indices. threads: None for every
    processor this process may run on. chunk_size: maps per core call
    (default 8 per thread); KeyboardInterrupt stops the call between chunks.
    Unreached samples are at FAR_DISTANCE (9999999.0).

    Example::

        >>> import numpy as np, meshdist
        >>> V = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0]], float)
        >>> meshdist.distance_matrix(V, [[0, 1, 2]], [0, 1]).tolist()
        [[0.0, 1.0], [1.0, 0.0]]
    """
    caller = "distance_matrix"
    count = arguments.thread_count(threads, caller)
    chunk = 8 * count if chunk_size is None else arguments.whole_number(chunk_size, caller, "chunk_size", 1)
    if not isinstance(symmetric, (bool, np.bool_)):
        raise TypeError(f"{caller}: symmetric must be True or False, not {symmetric!r}")
    with Mesh(V, F) as mesh:
        indices, _ = arguments.vertex_indices(samples, mesh.vertex_count, caller, "samples", scalar_allowed=False)
        K = indices.shape[0]
        D = np.empty((K, K), dtype=np.float64)
        team = 0 if count == 1 else count
        for first in range(0, K, chunk):
            # D[first:last] is a C-ordered block of whole rows: the core writes it in place.
            mesh._handle.march(indices[first:first + chunk], None, indices, team, D[first:first + chunk])
    if symmetric:
        D = (D + D.T) / 2
    return D


def farthest_point_samples(V: np.ndarray, F: np.ndarray, k: int, first: int = 0,
                           threads: Optional[int] = None,
                           return_distances: bool = False) -> Union[np.ndarray, Tuple[np.ndarray, np.ndarray]]:
    """Farthest-point sampling of the vertices, as meshdist_farthest_samples does.

    Returns k 0-based vertex indices (int64): samples[0] is ``first``, and
    each further sample is the vertex farthest from those already chosen,
    its distance to them being the least of their maps there (the lowest
    index wins a tie). A vertex no chosen sample reaches is at FAR_DISTANCE
    (9999999.0), so every piece of a mesh gets a sample before any piece
    gets a second one. With return_distances=True, returns (samples, d),
    d (n,) being every vertex's distance to the nearest sample (all inf for
    k = 0). The maps run one after another (each needs the one before);
    KeyboardInterrupt stops the call between maps.

    Example::

        >>> import numpy as np, meshdist
        >>> V = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0]], float)
        >>> meshdist.farthest_point_samples(V, [[0, 1, 2], [1, 3, 2]], 2).tolist()
        [0, 3]
    """
    caller = "farthest_point_samples"
    team = arguments.thread_count(threads, caller)
    with Mesh(V, F) as mesh:
        n = mesh.vertex_count
        count = arguments.whole_number(k, caller, "k", 0)
        if count > n:
            raise ValueError(f"{caller}: k must be a whole number of samples in 0 ... {n}, not {count}")
        start = arguments.whole_number(first, caller, "first", 0)
        if count > 0 and start >= n:
            raise ValueError(f"{caller}: first must be a vertex index, a whole number in 0 ... {n - 1}, not {start}")
        samples = np.zeros(count, dtype=np.int64)
        d = np.full(n, np.inf)
        following = start
        for i in range(count):
            samples[i] = following
            np.minimum(d, mesh.distances(following, threads=team), out=d)
            following = int(np.argmax(d))
    return (samples, d) if return_distances else samples
