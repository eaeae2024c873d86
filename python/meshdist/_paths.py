"""Surface points as sources, and shortest paths by descent of a distance map.

The same steps, in the same order of operations, as the Octave helpers
meshdist_distances_from_points, meshdist_path and meshdist_path_between, so
the maps are bit for bit theirs and the paths take the same faces; indices
here are 0-based. Sums of three terms are written out left to right, as
Octave's sum adds them.
"""
from __future__ import annotations

import math
from typing import NamedTuple, Optional, Sequence, Tuple, Union

import numpy as np

FAR = 9999999.0
TOLERANCE = 1e-9
SNAP = 1e-10

# A vertex index, or one surface point: (face, three barycentric
# coordinates) or, with cartesian=True, (face, a 3-D point on it).
PointLike = Union[int, Tuple[int, Sequence[float]], np.ndarray]


class Path(NamedTuple):
    """A polyline on the surface, from its start to where it ended.

    points: (N, 3) float64; faces: (N,) int64, a face holding each point
    (-1 for a vertex no face holds); barycentrics: (N, 3), the point's
    coordinates in that face; status: 'source', 'minimum', 'flat',
    'unreached' or 'steps', as meshdist_path says.
    """
    points: np.ndarray
    faces: np.ndarray
    barycentrics: np.ndarray
    status: str


class PathBetween(NamedTuple):
    """The path from `start` to `end` (points run from start to end), its map distance."""
    points: np.ndarray
    distance: float
    faces: np.ndarray
    barycentrics: np.ndarray
    status: str


def _sum3(a: np.ndarray) -> np.ndarray:
    """Row sums of an (K, 3) array, left to right."""
    return (a[..., 0] + a[..., 1]) + a[..., 2]


def _dot(weights: np.ndarray, values: np.ndarray) -> float:
    total = 0.0
    for w, v in zip(weights, values):
        total += w * v
    return total


def point_coordinates(F: np.ndarray, P: np.ndarray, faces: np.ndarray, B: np.ndarray) -> np.ndarray:
    """3-D positions of surface points (faces, barycentric rows B)."""
    corners = F[np.asarray(faces, dtype=np.int64)]
    return np.stack([_sum3(B * P[corners, d]) for d in range(3)], axis=1)


def _row_form(cartesian: bool) -> str:
    return "(face, (x, y, z)) (a 3-D point on the face)" if cartesian else \
        "(face, (b1, b2, b3)) (a face and barycentric coordinates)"


def surface_points(caller: str, name: str, points, F: np.ndarray, P: np.ndarray,
                   cartesian: bool) -> Tuple[np.ndarray, np.ndarray]:
    """Checked surface points: 0-based faces (K,) and barycentric rows (K, 3).

    points: one pair (face, 3-vector), or rows [face, c1, c2, c3] ((K, 4)
    array-like). Coordinates may miss [0, 1] or the sum 1 by 1e-9 and are
    clamped; a 3-D point may lie off its face's plane by 1e-6 of the face's
    longest edge. Anything else raises ValueError (TypeError for a wrong kind).
    """
    nf = F.shape[0]
    if isinstance(points, tuple) and len(points) == 2 and np.ndim(points[0]) == 0:
        face, coords = points
        coords = np.asarray(coords)
        if coords.shape != (3,) or coords.dtype.kind not in "iuf":
            raise ValueError(f"{caller}: {name} must be {_row_form(cartesian)}")
        rows = np.concatenate([[face], coords]).astype(np.float64)[None, :]
        if isinstance(face, (float, np.floating)):
            rows[0, 0] = np.nan   # a face is a whole number, not a float
    else:
        rows = np.asarray(points)
        if rows.ndim == 1:
            rows = rows[None, :]
        if rows.dtype.kind not in "iuf":
            raise TypeError(f"{caller}: {name} must be rows [face c1 c2 c3] of real numbers, "
                            f"or {_row_form(cartesian)}")
        if rows.ndim != 2 or rows.shape[1] != 4 or rows.shape[0] == 0:
            raise ValueError(f"{caller}: {name} must be rows [face c1 c2 c3], one per point, "
                             f"or one {_row_form(cartesian)}")
        rows = rows.astype(np.float64)
    faces = rows[:, 0]
    bad = np.flatnonzero(~((faces >= 0) & (faces <= nf - 1) & (faces == np.trunc(faces))))
    if bad.size:
        k = bad[0]
        raise ValueError(f"{caller}: {name} row {k} names face {faces[k]:g}; faces are whole numbers "
                         f"in 0 ... {nf - 1}")
    faces = faces.astype(np.int64)
    W = rows[:, 1:4].copy()
    bad = np.flatnonzero(~np.isfinite(W).all(axis=1))
    if bad.size:
        raise ValueError(f"{caller}: {name} row {bad[0]} has a coordinate that is not finite")
    if cartesian:
        W = _barycentric_of_points(caller, name, F, P, faces, W)
    total = _sum3(W)
    bad = np.flatnonzero(np.abs(total - 1) > TOLERANCE)
    if bad.size:
        k = bad[0]
        raise ValueError(f"{caller}: {name} row {k}: the barycentric coordinates sum to {total[k]:.17g}, not 1")
    bad = np.flatnonzero((W < -TOLERANCE).any(axis=1))
    if bad.size:
        k = bad[0]
        raise ValueError(f"{caller}: {name} row {k}: barycentric coordinates ({W[k, 0]:g}, {W[k, 1]:g}, "
                         f"{W[k, 2]:g}) are negative: the point is outside face {faces[k]}")
    W = np.maximum(W, 0)
    return faces, W / _sum3(W)[:, None]


def _barycentric_of_points(caller, name, F, P, faces, X):
    a = P[F[faces, 0]]
    e1 = P[F[faces, 1]] - a
    e2 = P[F[faces, 2]] - a
    r = X - a
    n = np.cross(e1, e2)
    area2 = _sum3(n ** 2)
    longest = np.sqrt(np.max(np.stack([_sum3(e1 ** 2), _sum3(e2 ** 2), _sum3((e2 - e1) ** 2)], axis=1), axis=1))
    bad = np.flatnonzero(~(area2 > (1e-12 * longest ** 2) ** 2))
    if bad.size:
        k = bad[0]
        raise ValueError(f"{caller}: {name} row {k}: face {faces[k]} has no area, so a 3-D point does not "
                         f"place itself on it; give the point by barycentric coordinates")
    off = np.abs(_sum3(r * n)) / np.sqrt(area2)
    bad = np.flatnonzero(~(off <= 1e-6 * longest))
    if bad.size:
        k = bad[0]
        raise ValueError(f"{caller}: {name} row {k}: the point is {off[k]:g} away from the plane of face "
                         f"{faces[k]} (at most {1e-6 * longest[k]:g} allowed)")
    g11, g12, g22 = _sum3(e1 * e1), _sum3(e1 * e2), _sum3(e2 * e2)
    r1, r2 = _sum3(r * e1), _sum3(r * e2)
    det = g11 * g22 - g12 ** 2
    s = (g22 * r1 - g12 * r2) / det
    t = (g11 * r2 - g12 * r1) / det
    W = np.stack([1 - s - t, s, t], axis=1)
    bad = np.flatnonzero((W < -TOLERANCE).any(axis=1))
    if bad.size:
        k = bad[0]
        raise ValueError(f"{caller}: {name} row {k}: the point lies outside face {faces[k]} (barycentric "
                         f"coordinates {W[k, 0]:g}, {W[k, 1]:g}, {W[k, 2]:g})")
    W[:, 0] = 1 - W[:, 1] - W[:, 2]
    return W


def point_initial_values(F: np.ndarray, P: np.ndarray, faces: np.ndarray, B: np.ndarray,
                         each: bool) -> np.ndarray:
    """Initial distances from surface points: (K, n) with each, else (1, n).

    The corners of each point's face start at their straight-line distance
    from the point, every other vertex at inf; a point that is exactly a
    corner seeds that vertex alone with 0. Without `each`, the least value
    per vertex.
    """
    V = P.shape[0]
    K = faces.shape[0]
    corners = F[faces]
    X = point_coordinates(F, P, faces, B)
    values = np.stack([np.sqrt(_sum3((P[corners[:, k]] - X) ** 2)) for k in range(3)], axis=1)
    at_corner = (B == 1).any(axis=1)
    values[at_corner] = np.inf
    values[at_corner[:, None] & (B == 1)] = 0.0
    rows = np.repeat(np.arange(K)[:, None], 3, axis=1) if each else np.zeros((K, 3), dtype=np.int64)
    D0 = np.full((K if each else 1, V), np.inf)
    np.minimum.at(D0, (rows.ravel(), corners.ravel()), values.ravel())
    return D0


def path_start(caller: str, name: str, start, F: np.ndarray, P: np.ndarray,
               cartesian: bool) -> Tuple[int, np.ndarray, int]:
    """One end of a path as (face, barycentrics, vertex); vertex -1 for a
    surface point, face -1 for a vertex no face holds."""
    V = P.shape[0]
    if isinstance(start, (int, np.integer)) and not isinstance(start, (bool, np.bool_)):
        v = int(start)
        if not 0 <= v < V:
            raise ValueError(f"{caller}: {name} must be a vertex index, a whole number in 0 ... {V - 1}, "
                             f"or {_row_form(cartesian)}")
        holding = np.flatnonzero((F == v).any(axis=1))
        b = np.zeros(3)
        if holding.size == 0:
            return -1, b, v
        f = int(holding[0])
        b[np.flatnonzero(F[f] == v)[0]] = 1.0
        return f, b, v
    if isinstance(start, (float, np.floating, bool, np.bool_)):
        raise TypeError(f"{caller}: {name} must be an int vertex index or {_row_form(cartesian)}, not {start!r}")
    faces, B = surface_points(caller, name, start, F, P, cartesian)
    if faces.shape[0] != 1:
        raise ValueError(f"{caller}: {name} must be a vertex index or one surface point")
    return int(faces[0]), B[0], -1


def lone_vertex(P: np.ndarray, D: np.ndarray, v: int) -> Path:
    """The path from a vertex that no face holds: the vertex alone (face -1)."""
    if D[v] <= 0:
        status = "source"
    elif not D[v] < FAR:
        status = "unreached"
    else:
        status = "minimum"
    return Path(P[v][None, :].copy(), np.array([-1]), np.array([[1.0, 0.0, 0.0]]), status)


def vertex_face_ring(F: np.ndarray, V: int) -> Tuple[np.ndarray, np.ndarray]:
    """The faces around every vertex: faces[start[v]:start[v + 1]], in face order."""
    nf = F.shape[0]
    order = np.argsort(F.ravel(order="F"), kind="stable")
    faces = order % nf
    start = np.concatenate([[0], np.cumsum(np.bincount(F.ravel(), minlength=V))])
    return start, faces


def _face_descent(F, P, D, faces):
    """Per face: the descent direction as a change of barycentric coordinates,
    and the rate it lowers D per unit length (-inf for faces never entered)."""
    c = F[faces]
    d = D[c]
    known = not np.isnan(d).any()
    p1 = P[c[:, 0]]
    e1 = P[c[:, 1]] - p1
    e2 = P[c[:, 2]] - p1
    g11, g12, g22 = _sum3(e1 * e1), _sum3(e1 * e2), _sum3(e2 * e2)
    det = g11 * g22 - g12 ** 2
    d21 = d[:, 1] - d[:, 0]
    d31 = d[:, 2] - d[:, 0]
    with np.errstate(divide="ignore", invalid="ignore"):
        a = (g22 * d21 - g12 * d31) / det
        cc = (g11 * d31 - g12 * d21) / det
        db = np.stack([a + cc, -a, -cc], axis=1)
        rate = np.sqrt(np.maximum(a * d21 + cc * d31, 0))
    # Octave's max treats NaN as missing: a NaN rate here is the same as 0.
    rate = np.where(np.isnan(rate), 0.0, rate)
    usable = (det > 1e-24 * g11 * g22) & (d < FAR).all(axis=1)
    rate[~usable] = -np.inf
    return db, rate, known


def _argmax_first(values: np.ndarray) -> int:
    """Octave's max: the first of the largest, NaN ignored."""
    if np.isnan(values).all():
        return 0
    return int(np.nanargmax(values))


def descend_distance_map(F: np.ndarray, P: np.ndarray, D: np.ndarray, f: int, b: np.ndarray,
                         source_faces: np.ndarray, source_b: np.ndarray) -> Path:
    """Steepest descent of the linear interpolant of D from point b in face f.

    A faithful port of the Octave helpers' descent: inside a face along
    minus the gradient, across edges, along an edge or through a vertex the
    steepest candidate; every step strictly lowers the distance and there
    are at most 2 (F + V) + 4 steps. NaN corners mean 'unknown'.
    """
    nf = F.shape[0]
    V = P.shape[0]
    ring_start, ring_faces = vertex_face_ring(F, V)
    is_source_face = np.zeros(nf, dtype=bool)
    is_source_face[source_faces] = True
    source_x = point_coordinates(F, P, source_faces, source_b) if source_faces.size else np.zeros((0, 3))
    b = np.asarray(b, dtype=np.float64).copy()
    X = [point_coordinates(F, P, [f], b[None, :])[0]]
    faces = [f]
    B = [b.copy()]

    def result(status):
        return Path(np.array(X), np.array(faces, dtype=np.int64), np.array(B), status)

    corner = F[f]
    if np.isnan(D[corner[b != 0]]).any():
        return result("unknown")
    val = _dot(b[b != 0], D[corner[b != 0]])
    if not val < FAR:
        return result("unreached")
    status = "steps"
    for _ in range(2 * (nf + V) + 4):
        if val <= 0:
            status = "source"
            break
        corner = F[f]
        on_corner = b != 0
        kind = 4 - int(np.count_nonzero(on_corner))   # 1 inside, 2 on an edge, 3 at a vertex
        if kind == 3:
            v = int(corner[on_corner][0])
            touched = ring_faces[ring_start[v]:ring_start[v + 1]]
        elif kind == 2:
            ends = corner[on_corner]
            around = ring_faces[ring_start[ends[0]]:ring_start[ends[0] + 1]]
            touched = around[(F[around] == ends[1]).any(axis=1)]
        else:
            touched = np.array([f])
        if is_source_face[touched].any():
            # Inside a source's face the distance is the straight line to it.
            here = X[-1]
            near = np.flatnonzero(np.isin(source_faces, touched[is_source_face[touched]]))
            k = near[int(np.argmin(_sum3((source_x[near] - here) ** 2)))]
            X.append(source_x[k].copy())
            faces.append(int(source_faces[k]))
            B.append(source_b[k].copy())
            status = "source"
            break
        db, rate, known = _face_descent(F, P, D, touched)
        if not known:
            status = "unknown"
            break
        bt = np.zeros((touched.shape[0], 3))
        for k in np.flatnonzero(on_corner):
            bt = bt + b[k] * (F[touched] == corner[k])
        zero = bt == 0
        enters = ((db > 0) | ~zero).all(axis=1) & (rate > 0)
        if kind == 3:
            enters = enters & (zero.sum(axis=1) == 2)
        candidates = np.where(enters, rate, -np.inf)
        choice = _argmax_first(candidates)
        best = candidates[choice]
        to_vertex = -1
        flat_face = kind == 1 and rate[0] == -np.inf and bool((D[corner] < FAR).all())
        if kind >= 2 or flat_face:
            if kind == 3:
                others = F[touched].ravel()
                others = np.unique(others[others != v])
                origin = P[v]
            elif kind == 2:
                others = ends
                origin = X[-1]
            else:
                others = corner
                origin = X[-1]
            dw = D[others]
            if np.isnan(dw).any():
                status = "unknown"
                break
            lower = dw < val
            if lower.any():
                others = others[lower]
                slopes = (val - dw[lower]) / np.sqrt(_sum3((P[others] - origin) ** 2))
                k = _argmax_first(slopes)
                if slopes[k] > best:
                    best = slopes[k]
                    to_vertex = int(others[k])
        if not best > 0:
            around = F[touched]
            if kind == 3 and (D[around[around != v]] > val).all():
                status = "minimum"
            else:
                status = "flat"
            break
        if to_vertex >= 0:
            # Along the edge to its lower end; any face holding the edge will do.
            h = int(touched[np.flatnonzero((F[touched] == to_vertex).any(axis=1))[0]])
            bn = (F[h] == to_vertex).astype(np.float64)
            xn = P[to_vertex].copy()
            vn = D[to_vertex]
        else:
            h = int(touched[choice])
            bh = bt[choice]
            dh = db[choice]
            leaving = dh < 0
            t = np.min(-bh[leaving] / dh[leaving])
            bn = bh + t * dh
            bn[leaving & (bh + t * dh <= SNAP)] = 0
            bn[bn < SNAP] = 0
            bn = bn / _sum3(bn)
            if np.count_nonzero(bn) == 1:
                bn = (bn > 0).astype(np.float64)
            xn = point_coordinates(F, P, [h], bn[None, :])[0]
            vn = _dot(bn[bn != 0], D[F[h, bn != 0]])
        if not vn < val:
            status = "flat"
            break
        X.append(xn)
        faces.append(h)
        B.append(bn)
        f, b, val = h, bn, vn
    return result(status)


def _distance_map(caller: str, D, V: int) -> np.ndarray:
    D = np.asarray(D)
    if D.dtype.kind not in "iuf" or D.ndim != 1 or D.shape[0] != V or np.isnan(D).any():
        raise ValueError(f"{caller}: distances must be one distance map, {V} real values (no NaN), "
                         f"one per vertex")
    return D.astype(np.float64)


def _flag(caller: str, name: str, value) -> bool:
    if not isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{caller}: {name} must be True or False, not {value!r}")
    return bool(value)


def distances_from_points(mesh, points, each: bool = False, cartesian: bool = False,
                          threads: Optional[int] = None) -> np.ndarray:
    """See Mesh.distances_from_points."""
    caller = "distances_from_points"
    each = _flag(caller, "each", each)
    cartesian = _flag(caller, "cartesian", cartesian)
    V, F = mesh._vertices, mesh._faces
    faces, B = surface_points(caller, "points", points, F, V, cartesian)
    initial = point_initial_values(F, V, faces, B, each)
    if V.shape[0] == 1:
        # The only vertex is every point.
        D = np.zeros(initial.shape)
    else:
        D = mesh.march(initial, threads=threads)
    return D if each else D[0]


def path(mesh, distances, start: PointLike, sources=None, cartesian: bool = False) -> Path:
    """See Mesh.path."""
    caller = "path"
    cartesian = _flag(caller, "cartesian", cartesian)
    V, F = mesh._vertices, mesh._faces
    D = _distance_map(caller, distances, V.shape[0])
    source_faces = np.zeros(0, dtype=np.int64)
    source_b = np.zeros((0, 3))
    if sources is not None:
        source_faces, source_b = surface_points(caller, "sources", sources, F, V, cartesian)
    f, b, v = path_start(caller, "start", start, F, V, cartesian)
    if f < 0:
        return lone_vertex(V, D, v)
    return descend_distance_map(F, V, D, f, b, source_faces, source_b)


def path_between(mesh, start: PointLike, end: PointLike, cartesian: bool = False,
                 threads: Optional[int] = None) -> PathBetween:
    """See Mesh.path_between."""
    caller = "path_between"
    cartesian = _flag(caller, "cartesian", cartesian)
    P, F = mesh._vertices, mesh._faces
    n = P.shape[0]
    fa, ba, va = path_start(caller, "start", start, F, P, cartesian)
    fb, bb, vb = path_start(caller, "end", end, F, P, cartesian)
    if fa < 0 or fb < 0 or n == 1:
        return _lone_ends(F, P, fa, ba, va, fb, bb, vb)
    source_faces = np.zeros(0, dtype=np.int64)
    source_b = np.zeros((0, 3))
    if va >= 0:
        initial = np.full((1, n), np.inf)
        initial[0, va] = 0.0
    else:
        initial = point_initial_values(F, P, np.array([fa]), ba[None, :], False)
        source_faces = np.array([fa])
        source_b = ba[None, :]
    corners = F[fb, bb != 0]
    d = _dot(bb[bb != 0], mesh.march(initial, targets=corners, threads=threads)[0])
    if not d < FAR:
        return PathBetween(point_coordinates(F, P, [fb], bb[None, :]), FAR, np.array([fb]), bb[None, :].copy(),
                           "unreached")
    origin = point_coordinates(F, P, [fa], ba[None, :])[0]
    edges = np.concatenate([F[:, [0, 1]], F[:, [1, 2]], F[:, [2, 0]]])
    longest = math.sqrt(np.max(_sum3((P[edges[:, 0]] - P[edges[:, 1]]) ** 2)))
    # Every corner of every face the path may cross is final once the
    # vertices within this reach of the start have left the march's heap.
    near = np.flatnonzero(_sum3((P - origin) ** 2) <= (1.01 * d + 2 * longest) ** 2)
    D = np.full(n, np.nan)
    D[near] = mesh.march(initial, targets=near, threads=threads)[0]
    found = descend_distance_map(F, P, D, fb, bb, source_faces, source_b)
    if found.status == "unknown":
        D = mesh.march(initial, threads=threads)[0]
        found = descend_distance_map(F, P, D, fb, bb, source_faces, source_b)
    return PathBetween(found.points[::-1].copy(), d, found.faces[::-1].copy(), found.barycentrics[::-1].copy(),
                       found.status)


def _lone_ends(F, P, fa, ba, va, fb, bb, vb) -> PathBetween:
    # A vertex in no face reaches nothing and is reached by nothing.
    if (va >= 0 and va == vb) or P.shape[0] == 1:
        v = max(va, vb, 0)
        face, bary = (np.array([fb]), bb[None, :].copy()) if fb >= 0 else (np.array([-1]), np.array([[1.0, 0, 0]]))
        return PathBetween(P[v][None, :].copy(), 0.0, face, bary, "source")
    if fb >= 0:
        return PathBetween(point_coordinates(F, P, [fb], bb[None, :]), FAR, np.array([fb]), bb[None, :].copy(),
                           "unreached")
    return PathBetween(P[vb][None, :].copy(), FAR, np.array([-1]), np.array([[1.0, 0, 0]]), "unreached")


__all__ = ["Path", "PathBetween", "PointLike"]
