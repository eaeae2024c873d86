"""meshdist.plot: grey where never reached, sources marked only where visible."""
import numpy as np
import pytest

import meshdist
from conftest import grid_mesh

pytest.importorskip("matplotlib")


def _sphere(n=24):
    theta, phi = np.meshgrid(np.linspace(0.1, np.pi - 0.1, n), np.linspace(0, 2 * np.pi, 2 * n, endpoint=False))
    V = np.column_stack([(2 * np.sin(theta) * np.cos(phi)).ravel(), (1.5 * np.sin(theta) * np.sin(phi)).ravel(),
                         np.cos(theta).ravel()])
    rows, columns = 2 * n, n
    F = []
    for r in range(rows):
        for c in range(columns - 1):
            a, b = r * columns + c, ((r + 1) % rows) * columns + c
            F += [[a, b, a + 1], [b, b + 1, a + 1]]
    return V, np.array(F)


def test_hidden_sources_are_not_marked_and_unreached_is_grey(tmp_path):
    V, F = _sphere()
    # The viewing axis is the smallest extent (z); the camera is on the first source's side.
    front = int(np.argmax(V[:, 2]))
    # Under the front surface, not seen through the openings at the poles.
    back = int(np.argmin(np.linalg.norm(V - [1.49, 0.0, -0.67], axis=1)))
    u = np.where(V[:, 0] > 0, meshdist.Mesh(V, F).distances(front), meshdist.FAR_DISTANCE)
    figure = meshdist.plot(V, F, u, sources=[front, back], file=tmp_path / "sphere.png")
    stars = [line for line in figure.axes[0].lines if line.get_marker() == "*"]
    assert len(stars) == 1
    image = figure.axes[0].images[0].get_array()
    grey = (np.ptp(image, axis=2) < 1e-9) & (image[..., 0] < 0.9)
    assert grey.sum() > 0.2 * (image[..., 0] < 0.99).sum()
    assert (tmp_path / "sphere.png").stat().st_size > 10000


def test_a_flat_mesh_is_seen_from_above_and_values_are_checked():
    V, F = grid_mesh(10, 12)
    V[:, 2] = 0.0
    figure = meshdist.plot(V, F, V[:, 0])
    image = figure.axes[0].images[0].get_array()
    assert image.shape[1] == 900 and image.shape[0] < 900  # wider than high: 12 columns, 10 rows
    with pytest.raises(ValueError, match="one value per vertex"):
        meshdist.plot(V, F, V[:-1, 0])


@pytest.mark.parametrize("up, tall", [(None, True), ("y", True), ("x", False), ((1.0, 0.0, 0.0), False)])
def test_the_up_axis_is_kept(up, tall):
    # An ellipsoid three times taller along Y than across: upright by default
    # (scanned models come with +Y up), lying down when X is named up.
    V, F = _sphere()
    V = V[:, [2, 0, 1]] * [1.0, 2.0, 1.0]  # extents: X 2, Y 8, Z 3
    figure = meshdist.plot(V, F, V[:, 1], up=up, width=300)
    height, width = figure.axes[0].images[0].get_array().shape[:2]
    assert (height > width) == tall


def test_a_bad_up_axis_is_refused():
    V, F = _sphere()
    for up in ("w", (0.0, 0.0, 0.0), (1.0, 2.0)):
        with pytest.raises(ValueError, match="up must be"):
            meshdist.plot(V, F, V[:, 0], up=up)
