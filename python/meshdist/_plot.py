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


def _principal_frame(V: np.ndarray, side_vertex: Optional[int]):
    """Screen x, screen y (up) and depth (toward the camera) of every vertex."""
    centre = V.mean(axis=0)
    _, _, axes = np.linalg.svd(V - centre, full_matrices=False)
    e1, e2 = axes[0], axes[1]
    e3 = np.cross(e1, e2)
    P = (V - centre) @ np.column_stack([e1, e2, e3])
    # Seen from the side of the first source: the camera on its side of the middle plane.
    side = -1.0 if side_vertex is not None and P[side_vertex, 2] < 0 else 1.0
    return np.column_stack([side * P[:, 0], P[:, 1], side * P[:, 2]])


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
         title: Optional[str] = None, label: str = "distance"):
    """Draws per-vertex values u on the mesh (V, F) and returns the matplotlib Figure.

    Colours follow the values at the vertices and vary linearly across every
    face (viridis), shaded by a light at the camera. Values of
    FAR_DISTANCE (9999999.0) or more and values that are not finite mean
    "never reached" and are drawn grey. The camera looks along the mesh's
    smallest principal axis (largest extent across, second largest up; a
    flat mesh is seen from straight above), from the side of the first
    source. Isolines are drawn at about twelve round values (levels=[] for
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
    S = _principal_frame(V, int(marks[0]) if marks.size else None)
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
