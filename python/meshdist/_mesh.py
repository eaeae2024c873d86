"""The Mesh object: a mesh built once for the distance core, queried many times."""
from __future__ import annotations

from typing import Optional, Sequence, Union

import numpy as np

from . import _arguments as arguments
from ._meshdist import FAR_DISTANCE, MeshHandle

IndexLike = Union[int, Sequence[int], np.ndarray]


class Mesh:
    """A triangle mesh built once for geodesic distance maps by fast marching.

    ``Mesh(V, F)`` takes the vertices ``V`` (n-by-3, real; float64 is read in
    place in any memory order, other real dtypes are converted) and the faces
    ``F`` (m-by-3 integers, 0-based vertex indices; int32 is read in place,
    other integer dtypes are converted after their range is checked, float
    arrays are refused). The mesh never changes once built; any number of
    threads may query it at once. Its memory is released by ``close()``, on
    leaving a ``with`` block, or when it is garbage-collected.

    Distances of vertices the front never reaches (another piece of the
    mesh) are ``meshdist.FAR_DISTANCE`` (9999999.0), as in the Octave module.

    Errors: ``TypeError`` for an argument of the wrong kind (a float F, a
    complex V, ...), ``ValueError`` for a wrong shape, a face index outside
    0 ... n-1 or a NaN/Inf coordinate, ``MemoryError`` when the mesh's
    arrays cannot be had (nothing is left allocated).

    Example::

        >>> import numpy as np, meshdist
        >>> V = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [1, 1, 0]], float)
        >>> F = np.array([[0, 1, 2], [1, 3, 2]])
        >>> with meshdist.Mesh(V, F) as mesh:
        ...     D = mesh.distances([0, 3])        # shape (2, 4): row k from source k
        ...     d = mesh.distances(0)             # shape (4,)
        >>> float(D[0, 1])
        1.0
    """

    __slots__ = ("_handle", "_vertex_count", "_face_count")

    def __init__(self, V: np.ndarray, F: np.ndarray) -> None:
        vertices = arguments.vertex_array(V, "Mesh")
        faces = arguments.face_array(F, vertices.shape[0], "Mesh")
        self._vertex_count = vertices.shape[0]
        self._face_count = faces.shape[0]
        self._handle = MeshHandle(vertices, faces)

    def __setattr__(self, name, value):
        if hasattr(self, "_handle"):
            raise AttributeError("a Mesh is immutable once built")
        object.__setattr__(self, name, value)

    @property
    def vertex_count(self) -> int:
        """n, the number of vertices (the length of every full map)."""
        return self._vertex_count

    @property
    def face_count(self) -> int:
        """m, the number of faces the mesh was built from."""
        return self._face_count

    @property
    def memory_bytes(self) -> int:
        """Bytes the built mesh holds (no working state of a march)."""
        return self._handle.memory_bytes

    @property
    def closed(self) -> bool:
        """True once close() has released the mesh."""
        return self._handle.closed

    def close(self) -> None:
        """Releases the mesh now (a march already running on it finishes first)."""
        self._handle.close()

    def __enter__(self) -> "Mesh":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def __repr__(self) -> str:
        state = ", closed" if self.closed else ""
        return f"<meshdist.Mesh with {self._vertex_count} vertices and {self._face_count} faces{state}>"

    def _run(self, caller, sources, initial, map_count, targets, threads):
        if self._handle.closed:
            raise ValueError(f"{caller}: the mesh is closed")
        target_indices = None
        rows = self._vertex_count
        if targets is not None:
            target_indices, _ = arguments.vertex_indices(targets, self._vertex_count, caller, "targets",
                                                         scalar_allowed=False)
            rows = target_indices.shape[0]
        count = arguments.thread_count(threads, caller)
        result = np.empty((map_count, rows), dtype=np.float64)
        # One thread: the maps run on the calling thread, no team is started.
        self._handle.march(sources, initial, target_indices, 0 if count == 1 else count, result)
        return result

    def distances(self, sources: IndexLike, targets: Optional[IndexLike] = None,
                  threads: Optional[int] = None) -> np.ndarray:
        """Distance maps from each of K source vertices.

        sources: one int (the result then has shape (n,)) or a vector of K
        0-based vertex indices (repeats allowed). targets: None for every
        vertex, or a vector of 0-based vertex indices (repeats allowed)
        whose rows alone are kept. threads: None for every processor this
        process may run on (os.sched_getaffinity), or a whole number >= 1;
        the bits never depend on it.

        Returns a float64 array of shape (K, n), or (K, len(targets)), in C
        order: row k is the map from sources[k], contiguous. Unreached
        vertices get FAR_DISTANCE (9999999.0). The GIL is released while the
        maps are computed; no n-by-K temporary is made.

        Raises TypeError for float or non-integer indices, ValueError for an
        index that names no vertex, MemoryError when the working states or
        the threads cannot be had.

        Example::

            >>> import numpy as np, meshdist
            >>> V = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0]], float)
            >>> mesh = meshdist.Mesh(V, [[0, 1, 2]])
            >>> mesh.distances([0, 1], targets=[2]).shape
            (2, 1)
        """
        indices, scalar = arguments.vertex_indices(sources, self._vertex_count, "distances", "sources")
        result = self._run("distances", indices, None, indices.shape[0], targets, threads)
        return result[0] if scalar else result

    def march(self, initial: np.ndarray, targets: Optional[IndexLike] = None,
              threads: Optional[int] = None) -> np.ndarray:
        """Distance maps from initial distances.

        initial: shape (n,) for one map or (K, n) for K maps, real values;
        ``inf`` (or anything at or above FAR_DISTANCE) means no distance
        yet, NaN is refused. The front starts from every vertex with a
        finite value at once. A C-ordered float64 array is read in place.
        targets and threads as in distances().

        Returns shape (n,) for a 1-D initial, else (K, n) (or (K,
        len(targets))), float64, C order.

        Example::

            >>> import numpy as np, meshdist
            >>> V = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0]], float)
            >>> mesh = meshdist.Mesh(V, [[0, 1, 2]])
            >>> u0 = np.full(3, np.inf); u0[0] = 0.0
            >>> mesh.march(u0).tolist() == mesh.distances(0).tolist()
            True
        """
        values = arguments.as_array(initial, "march", "initial")
        if values.dtype.kind not in "iuf":
            raise TypeError(f"march: initial must be real initial distances, not {arguments.describe(values)}")
        one = values.ndim == 1
        if values.ndim not in (1, 2) or values.shape[-1] != self._vertex_count:
            raise ValueError(f"march: initial must have shape ({self._vertex_count},) or "
                             f"(K, {self._vertex_count}), one value per vertex, not {arguments.describe(values)}")
        values = np.ascontiguousarray(values.reshape(-1, self._vertex_count), dtype=np.float64)
        if np.isnan(values).any():
            raise ValueError("march: initial distances must not be NaN (inf means none yet)")
        result = self._run("march", None, values, values.shape[0], targets, threads)
        return result[0] if one else result

    def distance_to_set(self, sources: IndexLike, threads: Optional[int] = None) -> np.ndarray:
        """Distance from every vertex to the nearest of a set of sources, shape (n,).

        One map for the whole set (the front starts from every source at
        once), as meshdist_distance_to_set does. sources: a non-empty vector
        (or one int) of 0-based vertex indices, repeats allowed.

        Example::

            >>> import numpy as np, meshdist
            >>> V = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0]], float)
            >>> meshdist.Mesh(V, [[0, 1, 2]]).distance_to_set([0, 1]).tolist()
            [0.0, 0.0, 1.0]
        """
        indices, _ = arguments.vertex_indices(sources, self._vertex_count, "distance_to_set", "sources")
        if indices.size == 0:
            raise ValueError("distance_to_set: sources must hold at least one vertex index")
        initial = np.full((1, self._vertex_count), np.inf)
        initial[0, indices] = 0.0
        return self._run("distance_to_set", None, initial, 1, None, threads)[0]


__all__ = ["Mesh", "FAR_DISTANCE"]
