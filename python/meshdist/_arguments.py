"""Checks and conversions of every argument the meshdist calls take.

Arrays that already have the dtype and a layout the core reads (float64 V
and int32 F in any order, int32 index vectors, C-ordered initial distances)
are passed on as they are; anything else is converted once, here. The
wording follows the Octave module's messages, with 0-based indices.
"""
from __future__ import annotations

import operator
import os
import re

import numpy as np

INDEX_LIMIT = 2**31 - 1


def describe(array: np.ndarray) -> str:
    """'a 4-by-2 float64 array', as the host module describes an argument."""
    if array.ndim == 0:
        text = f"{array.dtype} scalar"
    elif array.ndim == 1:
        text = f"length-{array.shape[0]} {array.dtype} array"
    else:
        text = "-by-".join(str(s) for s in array.shape) + f" {array.dtype} array"
    lead = re.match(r"\d+", text)
    # "an 8-by-3", "an 11-by-3", "an 18-...", "an 80-...": said with a vowel first.
    spoken_vowel = text[0] in "aeiou8" or (lead is not None and (lead.group() in ("11", "18") or
                                                                 (len(lead.group()) % 3 == 2 and lead.group()[:2] in ("11", "18"))))
    return ("an " if spoken_vowel else "a ") + text


def as_array(value, caller: str, name: str) -> np.ndarray:
    try:
        return np.asarray(value)
    except Exception as error:  # ragged lists and the like
        raise TypeError(f"{caller}: {name} cannot be converted to a numpy array ({error})") from None


def _in_place_or_copy(array: np.ndarray, dtype) -> np.ndarray:
    """The array itself when the core can read it with its strides, else a copy."""
    item = np.dtype(dtype).itemsize
    if array.dtype == dtype and array.dtype.isnative and all(s % item == 0 for s in array.strides):
        return array
    return np.array(array, dtype=dtype, order="C")


def vertex_array(V, caller: str) -> np.ndarray:
    """V as an n-by-3 float64 array (read in place when it already is one)."""
    V = as_array(V, caller, "V")
    if V.dtype.kind not in "iuf":
        raise TypeError(f"{caller}: V must be an n-by-3 array of real vertex coordinates, not {describe(V)}")
    if V.ndim != 2 or V.shape[1] != 3:
        raise ValueError(f"{caller}: V must be an n-by-3 array of real vertex coordinates, not {describe(V)}")
    if V.shape[0] > INDEX_LIMIT:
        raise ValueError(f"{caller}: {V.shape[0]} vertices are more than {INDEX_LIMIT}")
    V = _in_place_or_copy(V, np.float64)
    finite = np.isfinite(V)
    if not finite.all():
        row, column = np.argwhere(~finite)[0]
        raise ValueError(f"{caller}: vertex {row} has the coordinate {V[row, column]} (column {column}); "
                         "coordinates must be finite numbers")
    return V


def face_array(F, vertex_count: int, caller: str) -> np.ndarray:
    """F as an m-by-3 int32 array of 0-based indices (in place when it already is one)."""
    F = as_array(F, caller, "F")
    if F.size == 0 and F.ndim <= 2 and (F.ndim < 2 or F.shape[1] in (0, 3)):
        return np.zeros((0, 3), dtype=np.int32)
    if F.dtype.kind == "f":
        raise TypeError(f"{caller}: F must be an m-by-3 integer array of 0-based vertex indices, not "
                        f"{describe(F)}; float indices are refused (convert whole numbers with "
                        "F.astype(numpy.int32))")
    if F.dtype.kind not in "iu":
        raise TypeError(f"{caller}: F must be an m-by-3 integer array of 0-based vertex indices, not {describe(F)}")
    if F.ndim != 2 or F.shape[1] != 3:
        raise ValueError(f"{caller}: F must be an m-by-3 integer array of 0-based vertex indices, not {describe(F)}")
    if F.shape[0] > INDEX_LIMIT:
        raise ValueError(f"{caller}: F has {F.shape[0]} rows, more than {INDEX_LIMIT}")
    outside = (F < 0) | (F >= vertex_count)
    if outside.any():
        row, column = np.argwhere(outside)[0]
        raise ValueError(f"{caller}: face row {row} (column {column}) of F names vertex index {F[row, column]}, "
                         f"outside 0 ... {vertex_count - 1}; faces are 0-based (convert 1-based faces with F - 1)")
    return _in_place_or_copy(F, np.int32)


def vertex_indices(value, vertex_count: int, caller: str, name: str, scalar_allowed: bool = True):
    """(indices as a contiguous int32 vector, whether one plain integer was given)."""
    indices = as_array(value, caller, name)
    if indices.size == 0 and indices.ndim == 1 and indices.dtype.kind in "iuf":
        return np.zeros(0, dtype=np.int32), False
    if indices.dtype.kind == "f":
        raise TypeError(f"{caller}: {name} must be integers (0-based vertex indices), not {describe(indices)}; "
                        "float indices are refused so that no fraction is cut silently")
    if indices.dtype.kind not in "iu":
        raise TypeError(f"{caller}: {name} must be integers (0-based vertex indices), not {describe(indices)}")
    scalar = indices.ndim == 0
    if scalar and not scalar_allowed:
        raise ValueError(f"{caller}: {name} must be a vector of vertex indices, not {describe(indices)}")
    if indices.ndim > 1:
        raise ValueError(f"{caller}: {name} must be one integer or a vector of vertex indices, "
                         f"not {describe(indices)}")
    if indices.ndim != 1:
        indices = indices.reshape(-1)
    if indices.size > INDEX_LIMIT:
        raise ValueError(f"{caller}: {name} has {indices.size} values, more than {INDEX_LIMIT}")
    outside = (indices < 0) | (indices >= vertex_count)
    if outside.any():
        at = int(np.argmax(outside))
        raise ValueError(f"{caller}: {name[:-1] if name.endswith('s') else name} {indices[at]} "
                         f"(element {at} of {name}) names no vertex; {name} are 0-based vertex indices "
                         f"0 ... {vertex_count - 1}")
    return np.ascontiguousarray(indices, dtype=np.int32), scalar


def whole_number(value, caller: str, name: str, least: int, unit: str = "") -> int:
    """An int (or numpy integer, never a bool or a float) of at least `least`."""
    expected = f"{caller}: {name} must be a whole number{unit}, at least {least}"
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{expected}, not {value!r}")
    try:
        number = operator.index(value)
    except TypeError:
        raise TypeError(f"{expected}, not {type(value).__name__} {value!r}") from None
    if not least <= number <= INDEX_LIMIT:
        raise ValueError(f"{expected}, not {number}")
    return number


def thread_count(threads, caller: str) -> int:
    """threads=None: every processor this process may run on."""
    if threads is None:
        return len(os.sched_getaffinity(0))
    return whole_number(threads, caller, "threads", 1, " of threads")
