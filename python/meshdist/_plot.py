"""meshdist.plot: a per-vertex value on a mesh, drawn as the Octave helper meshdist_plot draws it.

matplotlib's 3-D axes sort whole faces and would show isolines and sources
through the surface, so the surface is rasterised here with a depth buffer
(colours interpolated across every face, shading from per-vertex normals),
and matplotlib only shows the image with its colour bar and the markers.
"""
from __future__ import annotations

from typing import Optional, Sequence

import numpy as np

from . import _arguments as arguments
from ._mesh import FAR_DISTANCE


def _up_axis(V: np.ndarray, up) -> np.ndarray:
    """The file's up direction: +Y, as scanned models come, unless the mesh is
    taller along Z than along Y (then +Z); or the caller's axis or vector."""
    if up is None:
        extent = np.ptp(V, axis=0)
        return np.array([0.0, 0.0, 1.0]) if extent[2] > extent[1] else np.array([0.0, 1.0, 0.0])
    if isinstance(up, str):
        text = up.strip().lower()
        sign = -1.0 if text.startswith("-") else 1.0
        axis = {"x": 0, "y": 1, "z": 2}.get(text.lstrip("+-"))
        if axis is None:
            raise ValueError(f"plot: up must be 'x', 'y', 'z' (with an optional sign) or a 3-vector, not {up!r}")
        vector = np.zeros(3)
        vector[axis] = sign
        return vector
    vector = np.asarray(up, dtype=np.float64).reshape(-1)
    if vector.shape != (3,) or not np.all(np.isfinite(vector)) or not np.linalg.norm(vector) > 0:
        raise ValueError("plot: up must be 'x', 'y', 'z' (with an optional sign) or a nonzero finite 3-vector")
    return vector / np.linalg.norm(vector)


def _seen_from(V: np.ndarray, F: np.ndarray, s: int, c: np.ndarray) -> bool:
    """True when the ray from vertex s towards the viewer (direction c) meets
    no face (Moller-Trumbore), the faces at s aside."""
    extent = float(np.ptp(V, axis=0).max())
    A = V[F[:, 0]]
    e1 = V[F[:, 1]] - A
    e2 = V[F[:, 2]] - A
    o = V[s] + 1e-7 * extent * c
    pv = np.cross(c, e2)
    det = np.einsum("ij,ij->i", e1, pv)
    with np.errstate(divide="ignore", invalid="ignore"):
        tv = o - A
        a = np.einsum("ij,ij->i", tv, pv) / det
        qv = np.cross(tv, e1)
        b = (qv @ c) / det
        t = np.einsum("ij,ij->i", e2, qv) / det
    hit = (np.abs(det) > 0) & (a >= 0) & (b >= 0) & (a + b <= 1) & (t > 1e-7 * extent) & ~np.any(F == s, axis=1)
    return not bool(hit.any())


def _upright_frame(V: np.ndarray, F: np.ndarray, normals: np.ndarray, source: Optional[int], up) -> np.ndarray:
    """Screen x, screen y (up) and depth (toward the camera) of every vertex,
    as the Octave helper places its camera: the file's up axis up, seen from
    20 degrees above the horizon across the longest horizontal extent, turned
    in steps of 15 degrees (then tipped, then from below) until the first
    source faces the camera and nothing hides it; a flat mesh face on."""
    up = _up_axis(V, up)
    fronts = np.array([[0.0, 0.0, 1.0], [0.0, -1.0, 0.0], [1.0, 0.0, 0.0]])
    front = next(f for f in fronts if abs(f @ up) < 0.9)
    front = front - (front @ up) * up
    front /= np.linalg.norm(front)
    side = np.cross(up, front)

    def around(az: float, el: float) -> np.ndarray:
        a, e = np.radians(az), np.radians(el)
        return np.cos(e) * (np.cos(a) * front + np.sin(a) * side) + np.sin(e) * up

    centre = V.mean(axis=0)
    _, spread, axes = np.linalg.svd(V - centre, full_matrices=False)
    thinnest = axes[-1]
    flat = spread[-1] <= 1e-6 * max(spread[0], np.finfo(float).tiny)
    if flat and abs(thinnest @ up) > 0.9:
        az, el = 0.0, 90.0  # a level sheet: from above
    elif flat:
        az = float(np.degrees(np.arctan2(thinnest @ side, thinnest @ front)))
        az += 180.0 if np.cos(np.radians(az)) < 0 else 0.0
        el = 0.0
    else:
        H = np.column_stack([(V - centre) @ front, (V - centre) @ side])
        values, vectors = np.linalg.eigh(np.cov(H.T))
        longest = vectors[0, 1] * front + vectors[1, 1] * side
        if values[0] > 0.9 * values[1]:
            longest = side  # no longest direction: the front
        across = np.cross(up, longest)
        base = float(np.degrees(np.arctan2(across @ side, across @ front)))
        bases = [base, base + 180.0]
        if np.cos(np.radians(bases[1])) > np.cos(np.radians(bases[0])):
            bases.reverse()  # the one nearer the front first
        az, el = bases[0], 20.0
        if source is not None:
            az, el = _source_side_view(V, F, normals, source, bases, around, side, front, up)
    towards = around(az, el)
    if abs(towards @ up) > 1 - 1e-9:
        a = np.radians(az)
        screen_up = -np.sign(towards @ up) * (np.cos(a) * front + np.sin(a) * side)
    else:
        screen_up = up - (towards @ up) * towards
    screen_up /= np.linalg.norm(screen_up)
    right = np.cross(screen_up, towards)
    P = V - centre
    return np.column_stack([P @ right, P @ screen_up, P @ towards])


def _source_side_view(V, F, normals, s, bases, around, side, front, up):
    offsets = [0.0] + [sign * k for k in range(15, 181, 15) for sign in (1.0, -1.0)]
    for need in (0.3, 0.0):
        for tilt in (20.0, -20.0, 60.0, -60.0):
            pair = list(bases)
            if need > 0:
                facing = [abs(normals[s] @ around(b, tilt)) for b in bases]
                if facing[1] > facing[0]:
                    pair.reverse()
            for offset in offsets:
                for a in pair:
                    c = around(a + offset, tilt)
                    if abs(normals[s] @ c) >= need and _seen_from(V, F, s, c):
                        return a + offset, tilt
    n = normals[s]
    az = float(np.degrees(np.arctan2(n @ side, n @ front)))
    el = float(np.clip(np.degrees(np.arcsin(np.clip(n @ up, -1.0, 1.0))), -60.0, 60.0))
    return az, el


def _vertex_normals(S: np.ndarray, F: np.ndarray) -> np.ndarray:
    face_normals = np.cross(S[F[:, 1]] - S[F[:, 0]], S[F[:, 2]] - S[F[:, 0]])
    normals = np.zeros_like(S)
    for k in range(3):
        np.add.at(normals, F[:, k], face_normals)
    length = np.linalg.norm(normals, axis=1, keepdims=True)
    return normals / np.where(length > 0, length, 1.0)


def _rasterise(S, F, u, reached, width, margin):
    lo, hi = S[:, :2].min(axis=0), S[:, :2].max(axis=0)
    span = np.maximum(hi - lo, 1e-12 * max(1.0, float(np.abs(S).max())))
    scale = (width - 2 * margin) / span[0]
    height = int(np.ceil(span[1] * scale)) + 2 * margin
    px = (S[:, 0] - lo[0]) * scale + margin
    py = (hi[1] - S[:, 1]) * scale + margin
    depth = np.full((height, width), -np.inf)
    value = np.zeros((height, width))
    light = np.zeros((height, width))
    grey = np.zeros((height, width), dtype=bool)
    normals = _vertex_normals(S, F)
    for face in range(F.shape[0]):
        a, b, c = F[face]
        x = px[[a, b, c]]
        y = py[[a, b, c]]
        area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0])
        if area == 0:
            continue
        x0, x1 = max(int(np.floor(x.min())), 0), min(int(np.ceil(x.max())), width - 1)
        y0, y1 = max(int(np.floor(y.min())), 0), min(int(np.ceil(y.max())), height - 1)
        if x0 > x1 or y0 > y1:
            continue
        gx, gy = np.meshgrid(np.arange(x0, x1 + 1) + 0.5, np.arange(y0, y1 + 1) + 0.5)
        w1 = ((gx - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (gy - y[0])) / area
        w2 = ((x[1] - x[0]) * (gy - y[0]) - (gx - x[0]) * (y[1] - y[0])) / area
        w0 = 1.0 - w1 - w2
        inside = (w0 >= -1e-9) & (w1 >= -1e-9) & (w2 >= -1e-9)
        if not inside.any():
            continue
        d = w0 * S[a, 2] + w1 * S[b, 2] + w2 * S[c, 2]
        block = (slice(y0, y1 + 1), slice(x0, x1 + 1))
        nearer = inside & (d > depth[block])
        depth[block][nearer] = d[nearer]
        value[block][nearer] = (w0 * u[a] + w1 * u[b] + w2 * u[c])[nearer]
        n = w0[..., None] * normals[a] + w1[..., None] * normals[b] + w2[..., None] * normals[c]
        light[block][nearer] = (np.abs(n[..., 2]) / np.maximum(np.linalg.norm(n, axis=-1), 1e-300))[nearer]
        grey[block][nearer] = not (reached[a] and reached[b] and reached[c])
    return depth, value, light, grey, (px, py)


def plot(V: np.ndarray, F: np.ndarray, u: np.ndarray, sources: Optional[Sequence[int]] = None,
         file: Optional[str] = None, levels: Optional[Sequence[float]] = None, width: int = 900,
         title: Optional[str] = None, label: str = "distance", up=None):
    """Draws per-vertex values u on the mesh (V, F) and returns the matplotlib Figure.

    Colours follow the values at the vertices and vary linearly across every
    face (viridis), shaded by a light at the camera. Values of
    FAR_DISTANCE (9999999.0) or more and values that are not finite mean
    "never reached" and are drawn grey. The camera keeps the file's up axis
    up (+Y, or +Z for a mesh taller along Z than along Y; up='z', '-y' or a
    3-vector to choose), looks from 20 degrees above the horizon across the
    longest horizontal extent, and turns about the up axis until the first
    source faces it unhidden, as the Octave helper does; a flat mesh is seen
    face on. The mesh itself is only projected, never moved. Isolines are drawn at about twelve round values (levels=[] for
    none), and sources (0-based vertex indices) are marked with stars only
    where they are visible. file: write a PNG there. width: in pixels.

    Needs matplotlib. Raises the errors of Mesh for bad V and F, ValueError
    when u does not hold one value per vertex.

    Example::

        >>> import meshdist
        >>> V, F = meshdist.read_mesh("examples/data/bumpy_torus.off")  # doctest: +SKIP
        >>> u = meshdist.Mesh(V, F).distances(0)                         # doctest: +SKIP
        >>> meshdist.plot(V, F, u, sources=[0], file="torus.png")        # doctest: +SKIP
    """
    from matplotlib import cm, colors, ticker
    from matplotlib.backends.backend_agg import FigureCanvasAgg
    from matplotlib.figure import Figure

    V = arguments.vertex_array(V, "plot")
    F = arguments.face_array(F, V.shape[0], "plot").astype(np.int64)
    values = np.asarray(u, dtype=np.float64).reshape(-1)
    if values.shape[0] != V.shape[0]:
        raise ValueError(f"plot: u must hold one value per vertex ({V.shape[0]}), not {values.shape[0]}")
    marks = np.zeros(0, dtype=np.int32) if sources is None else \
        arguments.vertex_indices(sources, V.shape[0], "plot", "sources")[0]
    reached = np.isfinite(values) & (values < FAR_DISTANCE)
    S = _upright_frame(V, F, _vertex_normals(V, F), int(marks[0]) if marks.size else None, up)
    margin = 12
    depth, value, light, grey, (px, py) = _rasterise(S, F, np.where(reached, values, 0.0), reached, width, margin)

    covered = np.isfinite(depth)
    drawn = covered & ~grey
    low, high = (float(value[drawn].min()), float(value[drawn].max())) if drawn.any() else (0.0, 1.0)
    norm = colors.Normalize(low, high if high > low else low + 1.0)
    shade = (0.35 + 0.65 * light)[..., None]
    image = np.ones(depth.shape + (3,))
    image[drawn] = (cm.viridis(norm(value[drawn]))[:, :3] * shade[drawn])
    image[covered & grey] = 0.62 * shade[covered & grey]
    if levels is None:
        levels = ticker.MaxNLocator(12).tick_values(low, high)
    levels = np.asarray([v for v in levels if low < v < high])
    if levels.size:
        band = np.searchsorted(levels, value)
        edge = np.zeros_like(drawn)
        edge[:, :-1] |= (band[:, :-1] != band[:, 1:]) & drawn[:, :-1] & drawn[:, 1:]
        edge[:-1, :] |= (band[:-1, :] != band[1:, :]) & drawn[:-1, :] & drawn[1:, :]
        image[edge] *= 0.25

    figure = Figure(figsize=(width / 100 + 1.6, depth.shape[0] / 100 + 0.4 + (0.4 if title else 0)), dpi=100)
    FigureCanvasAgg(figure)
    axes = figure.add_axes([0.0, 0.0, width / (width + 160), 1.0 - (0.06 if title else 0)])
    axes.imshow(image, interpolation="nearest")
    axes.set_axis_off()
    # A source is visible when nothing in front of it covers its pixel.
    tolerance = 0.01 * float(np.ptp(S, axis=0).max())
    for s in marks:
        column, row = int(px[s]), int(py[s])
        if 0 <= row < depth.shape[0] and 0 <= column < depth.shape[1] and S[s, 2] >= depth[row, column] - tolerance:
            axes.plot(px[s] - 0.5, py[s] - 0.5, marker="*", markersize=16, color="#e8174a",
                      markeredgecolor="white", markeredgewidth=1.2, clip_on=False)
    bar_axes = figure.add_axes([width / (width + 160) + 0.01, 0.1, 0.025, 0.8])
    bar = figure.colorbar(cm.ScalarMappable(norm=norm, cmap="viridis"), cax=bar_axes)
    bar.set_label(label)
    if title:
        figure.suptitle(title)
    if file is not None:
        figure.savefig(file, dpi=100)
    return figure
