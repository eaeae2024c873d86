"""colslope: the gradient of the sum of the column norms of C @ A - B.

The same C++ core as the Octave module ``colslope``: S equals its result
bit for bit, whatever the number of threads or the processor's
instruction set.
"""
from __future__ import annotations

import os
from typing import Optional

import numpy as np

from ._colslope import compute_into

__all__ = ["colslope"]


def _matrix(value, name: str) -> np.ndarray:
    try:
        array = np.asarray(value)
    except Exception as error:
        raise TypeError(f"{name} cannot be converted to a numpy array ({error})") from None
    expected = "must be a real, full double matrix"
    if array.dtype.kind not in "iuf":
        raise TypeError(f"{name} {expected}; got {'an' if str(array.dtype)[0] in 'aeiou' else 'a'} "
                        f"{array.dtype} array.")
    if array.ndim != 2:
        raise ValueError(f"{name} {expected}; got an array with {array.ndim} dimensions.")
    # The core reads column-major float64: a Fortran-ordered float64 array is used as it is.
    return np.asfortranarray(array, dtype=np.float64)


def colslope(C: np.ndarray, A: np.ndarray, B: np.ndarray, threads: Optional[int] = None) -> np.ndarray:
    """S, the gradient with respect to C of sum_j ||(C @ A - B)[:, j]||_2.

    C is M-by-M, A and B are M-by-N (A defines M and N, as in the Octave
    module). Any memory order and real dtype is accepted; float64 arrays in
    Fortran (column-major) order are read in place, anything else is
    converted once. S is M-by-M float64 in Fortran order, written by the
    core directly. threads: None for every processor this process may run
    on (os.sched_getaffinity), or a whole number >= 1; the bits never
    depend on it. The GIL is released while the core runs.

    Raises TypeError for a non-real argument, ValueError for shapes that
    do not fit ("C must be M-by-M with M = size(A,1) = 3; got 2-by-2."),
    MemoryError when the scratch or the threads cannot be had.

    Example::

        >>> import numpy as np, colslope
        >>> C = np.eye(2); A = np.array([[3.0], [4.0]]); B = np.zeros((2, 1))
        >>> np.round(colslope.colslope(C, A, B), 12).tolist()
        [[1.8, 2.4], [2.4, 3.2]]
    """
    c, a, b = _matrix(C, "C"), _matrix(A, "A"), _matrix(B, "B")
    m, n = a.shape
    if c.shape != (m, m):
        raise ValueError(f"C must be M-by-M with M = size(A,1) = {m}; got {c.shape[0]}-by-{c.shape[1]}.")
    if b.shape != (m, n):
        raise ValueError(f"B must be M-by-N like A ({m}-by-{n}); got {b.shape[0]}-by-{b.shape[1]}.")
    if threads is None:
        count = len(os.sched_getaffinity(0))
    elif isinstance(threads, (bool, np.bool_)) or not isinstance(threads, (int, np.integer)):
        raise TypeError(f"threads must be a whole number of threads, at least 1, not {threads!r}")
    elif threads < 1:
        raise ValueError(f"threads must be a whole number of threads, at least 1, not {threads}")
    else:
        count = int(threads)
    s = np.empty((m, m), dtype=np.float64, order="F")
    compute_into(c, a, b, s, count)
    return s
