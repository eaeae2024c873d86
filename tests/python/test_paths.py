"""Mesh.path, Mesh.distances_from_points and Mesh.path_between: the Octave
helpers' results (skipped where Octave is absent), straight lines on the
plane, great circles on the sphere, a clear end for every degenerate start."""
import numpy as np
import pytest

import meshdist
from conftest import SOURCE_DIR, read_doubles, write_doubles


def jittered_grid(n, jitter, seed):
    """The examples' make_jittered_grid, 0-based."""
    def noise(count, s):
        k = np.arange(1, count + 1) + 1000 * s
        return np.mod(np.sin(k * 12.9898 + 78.233) * 43758.5453, 1)
    h = 1 / (n - 1)
    j, i = np.meshgrid(np.arange(n), np.arange(n), indexing="ij")
    i, j = i.ravel(), j.ravel()
    interior = (i > 0) & (i < n - 1) & (j > 0) & (j < n - 1)
    x = i * h + (2 * noise(i.size, seed) - 1) * jitter * h * interior
    y = j * h + (2 * noise(i.size, seed + 1) - 1) * jitter * h * interior
    cj, ci = np.meshgrid(np.arange(n - 1), np.arange(n - 1), indexing="ij")
    v00 = ci.ravel() + n * cj.ravel()
    v10, v01 = v00 + 1, v00 + n
    v11 = v01 + 1
    flip = (noise(v00.size, seed + 2) < 0.5)[:, None]
    F = np.empty((2 * v00.size, 3), dtype=np.int64)
    F[0::2] = np.where(flip, np.column_stack([v00, v10, v11]), np.column_stack([v00, v10, v01]))
    F[1::2] = np.where(flip, np.column_stack([v00, v11, v01]), np.column_stack([v10, v11, v01]))
    return np.column_stack([x, y, np.zeros_like(x)]), F


def icosphere(subdivisions):
    t = (1 + np.sqrt(5)) / 2
    P = np.array([[-1, t, 0], [1, t, 0], [-1, -t, 0], [1, -t, 0], [0, -1, t], [0, 1, t], [0, -1, -t], [0, 1, -t],
                  [t, 0, -1], [t, 0, 1], [-t, 0, -1], [-t, 0, 1]])
    F = np.array([[0, 11, 5], [0, 5, 1], [0, 1, 7], [0, 7, 10], [0, 10, 11], [1, 5, 9], [5, 11, 4], [11, 10, 2],
                  [10, 7, 6], [7, 1, 8], [3, 9, 4], [3, 4, 2], [3, 2, 6], [3, 6, 8], [3, 8, 9], [4, 9, 5],
                  [2, 4, 11], [6, 2, 10], [8, 6, 7], [9, 8, 1]])
    P = P / np.linalg.norm(P, axis=1, keepdims=True)
    for _ in range(subdivisions):
        edges = np.sort(np.concatenate([F[:, [0, 1]], F[:, [1, 2]], F[:, [2, 0]]]), axis=1)
        unique, which = np.unique(edges, axis=0, return_inverse=True)
        which = which.ravel()
        mid = (P[unique[:, 0]] + P[unique[:, 1]]) / 2
        P = np.concatenate([P, mid / np.linalg.norm(mid, axis=1, keepdims=True)])
        base = P.shape[0] - mid.shape[0]
        nf = F.shape[0]
        ab, bc, ca = base + which[:nf], base + which[nf:2 * nf], base + which[2 * nf:]
        F = np.concatenate([np.column_stack([F[:, 0], ab, ca]), np.column_stack([F[:, 1], bc, ab]),
                            np.column_stack([F[:, 2], ca, bc]), np.column_stack([ab, bc, ca])])
    return P, F


def length(X):
    return float(np.sum(np.linalg.norm(np.diff(X, axis=0), axis=1)))


def check_path(mesh, V, F, D, found):
    """Points and (face, barycentrics) agree, each segment lies on the face of
    its end, and the map falls strictly at every step."""
    X, faces, B = found.points, found.faces, found.barycentrics
    assert X.shape == (len(faces), 3) and B.shape == (len(faces), 3)
    assert (B >= 0).all() and np.abs(B.sum(axis=1) - 1).max() < 1e-12
    scale = np.ptp(V, axis=0).max()
    assert np.abs(np.einsum("nk,nkd->nd", B, V[F[faces]]) - X).max() < 1e-12 * scale
    for k in range(len(faces) - 1):
        a, b, c = V[F[faces[k + 1]]]
        e = np.array([b - a, c - a])
        st = np.linalg.solve(e @ e.T, e @ (X[k] - a))
        w = np.array([1 - st.sum(), *st])
        assert w.min() > -1e-9, f"point {k} is outside face {faces[k + 1]}"
        assert np.linalg.norm(w @ np.array([a, b, c]) - X[k]) < 1e-9 * scale
    values = np.einsum("nk,nk->n", B, D[F[faces]])
    falls = np.diff(values) < 0
    assert falls[:-1].all()
    assert len(values) == 1 or falls[-1] or values[-1] >= 0


@pytest.fixture(scope="module")
def plane():
    n = 41
    V, F = jittered_grid(n, 0.3, 5)
    centre = (n - 1) // 2 * (1 + n)
    mesh = meshdist.Mesh(V, F)
    D = mesh.distances(centre)
    exact = np.hypot(V[:, 0] - V[centre, 0], V[:, 1] - V[centre, 1])
    return n, V, F, mesh, centre, D, exact, np.abs(D - exact).max()


def test_plane_paths_are_straight(plane):
    n, V, F, mesh, centre, D, exact, map_error = plane
    for start in [0, n - 1, n * n - 1, n * n - n, 4, 20 * n, 299, 999, 1233, centre + 3]:
        found = mesh.path(D, start)
        check_path(mesh, V, F, D, found)
        assert found.status == "source"
        assert np.array_equal(found.points[0], V[start]) and np.array_equal(found.points[-1], V[centre])
        assert exact[start] - 1e-12 <= length(found.points) <= exact[start] + map_error
        u = (V[centre] - V[start]) / exact[start]
        r = found.points - V[start]
        assert np.linalg.norm(r - np.outer(r @ u, u), axis=1).max() < 1 / (n - 1)


def test_sphere_paths_follow_great_circles():
    V, F = icosphere(4)
    mesh = meshdist.Mesh(V, F)
    D = mesh.distances(0)
    spacing = np.linalg.norm(V[F[:, 0]] - V[F[:, 1]], axis=1).mean()
    arc = np.arccos(np.clip(V @ V[0], -1, 1))
    map_error = np.abs(D - arc).max()
    for start in [1, 49, 198, 264, 395, 526, 592, 920, 1051, 1445, 1839]:
        found = mesh.path(D, start)
        check_path(mesh, V, F, D, found)
        assert found.status == "source"
        normal = np.cross(V[0], V[start])
        assert np.abs(found.points @ (normal / np.linalg.norm(normal))).max() < spacing
        assert abs(length(found.points) - arc[start]) < map_error


def test_surface_points_and_the_path_between(plane):
    n, V, F, mesh, centre, D, exact, map_error = plane
    point = (700, (0.2, 0.3, 0.5))
    x = np.array(point[1]) @ V[F[700]]
    # A 3-D point gives the same map as its barycentric coordinates.
    assert np.array_equal(mesh.distances_from_points(point), mesh.distances_from_points((700, x), cartesian=True))
    M = mesh.distances_from_points(np.array([[700, 0.2, 0.3, 0.5], [5, 0, 1, 0]]), each=True)
    assert M.shape == (2, n * n)
    assert np.array_equal(M[1], mesh.distances(F[5, 1]))          # a point on a corner: the vertex's map
    # One map for both: the nearest, within the scheme's error where the fronts meet.
    joint = mesh.distances_from_points([[700, 0.2, 0.3, 0.5], [5, 0, 1, 0]])
    assert np.abs(joint - M.min(axis=0)).max() < map_error and (joint > 0).sum() == n * n - 1
    # Down the map from the point, with the point as the source, the path ends on it.
    found = mesh.path(M[0], n * n - 1, sources=point)
    check_path(mesh, V, F, M[0], found)
    assert found.status == "source" and np.allclose(found.points[-1], x, atol=1e-15)
    assert length(found.points) <= np.linalg.norm(V[-1] - x) + map_error
    # Between two points: the same path as on the full map, start to end.
    between = mesh.path_between(point, n * n - 1)
    assert between.status == "source" and between.distance == M[0][-1]
    assert np.array_equal(between.points, found.points[::-1])
    assert np.array_equal(between.faces, found.faces[::-1])


def test_degenerate_starts_end_clearly(plane):
    n, V, F, mesh, centre, D, exact, map_error = plane
    found = mesh.path(D, centre)                                    # at a source
    assert found.status == "source" and np.array_equal(found.points, V[[centre]])
    assert mesh.path(np.full(n * n, 5.0), 299).status == "flat"
    f = int(np.flatnonzero((V[F, 1] == 0).sum(axis=1) == 2)[0])    # on a boundary edge
    w = (V[F[f], 1] == 0) / 2.0
    found = mesh.path(D, (f, w))
    check_path(mesh, V, F, D, found)
    assert found.status == "source"
    # A second piece is never reached; a vertex in no face is its own path.
    G = np.concatenate([F, F + n * n])
    Q = np.concatenate([V, V + [3, 0, 0], [[9, 9, 9]]])
    two = meshdist.Mesh(Q, G)
    M = two.distances(0)
    assert two.path(M, n * n + 7).status == "unreached"
    lone = two.path(M, 2 * n * n)
    assert lone.status == "unreached" and lone.faces.tolist() == [-1]
    assert two.path_between(0, n * n + 7).distance == meshdist.FAR_DISTANCE
    assert two.path_between(0, n * n + 7).status == "unreached"


@pytest.mark.parametrize("call, error, text", [
    (lambda m, D: m.path(D[:-1], 0), ValueError, "one distance map"),
    (lambda m, D: m.path(np.where(np.arange(D.size) == 3, np.nan, D), 0), ValueError, "no NaN"),
    (lambda m, D: m.path(D, -1), ValueError, "vertex index"),
    (lambda m, D: m.path(D, 2.0), TypeError, "int vertex index"),
    (lambda m, D: m.path(D, (10**6, (1, 0, 0))), ValueError, "names face"),
    (lambda m, D: m.path(D, (3, (0.5, 0.6, 0.1))), ValueError, "sum to"),
    (lambda m, D: m.path(D, (3, (1.5, -0.5, 0))), ValueError, "outside face 3"),
    (lambda m, D: m.path(D, (3, (0.5, 0.5, 1.0)), cartesian=True), ValueError, "away from the plane"),
    (lambda m, D: m.path(D, 0, cartesian=1), TypeError, "cartesian must be True or False"),
    (lambda m, D: m.distances_from_points([[3, 1, 0]]), ValueError, "rows [face c1 c2 c3]"),
    (lambda m, D: m.distances_from_points([["a", 1, 0, 0]]), TypeError, "real numbers"),
    (lambda m, D: m.distances_from_points([[3, np.inf, 0, 0]]), ValueError, "not finite"),
    (lambda m, D: m.path_between(0, (3, (1, 1, 1))), ValueError, "sum to"),
])
def test_bad_inputs_are_refused(plane, call, error, text):
    mesh, D = plane[3], plane[5]
    with pytest.raises(error, match=text.replace("[", r"\[").replace("(", r"\(")):
        call(mesh, D)


STATUSES = ["source", "minimum", "flat", "unreached", "steps", "unknown"]


def _read(path):
    """A matrix written by the Octave side: rows, columns, then the values by column."""
    raw = np.fromfile(path, dtype="<f8")
    return raw[2:].reshape(int(raw[0]), int(raw[1]), order="F")


@pytest.mark.parametrize("which", ["grid", "sphere"])
def test_paths_equal_the_host_helpers(octave, tmp_path, which):
    """Maps from points bit for bit, the same faces and statuses, the points to rounding."""
    make = "make_jittered_grid(25, 0.3, 5)" if which == "grid" else "make_icosphere(3)"
    starts = ["1", "300", "[40, 0.2 0.3 0.5]", "[17, 0 0.5 0.5]", "[600, 1 0 0]", "[9, 0.1 0.1 0.8]"]
    octave.run(f"""
      addpath('{SOURCE_DIR / 'examples'}');
      function wr (name, A)
        fid = fopen (name, 'w'); fwrite (fid, [size(A)'; A(:)], 'double'); fclose (fid);
      end
      statuses = {{{', '.join(repr(t) for t in STATUSES)}}};
      [F, x, y, z] = {make};
      P = [x y z];
      wr('F', F - 1); wr('P', P);
      points = [40, 0.2 0.3 0.5; 9, 0 0 1];
      D = meshdist_distances_from_points(F, P, points, 'Each', true);
      wr('D', D); wr('D1', meshdist_distances_from_points(F, P, points));
      wr('Dc', meshdist_distances_from_points(F, P, [40, [0.2 0.3 0.5] * P(F(40, :), :)], 'Coordinates', 'cartesian'));
      starts = {{{', '.join(starts)}}};
      for k = 1:numel(starts)
        [X, S, status] = meshdist_path(F, P, D(:, 1), starts{{k}}, 'Sources', points(1, :));
        wr(sprintf('X%d', k), X); wr(sprintf('S%d', k), S); wr(sprintf('s%d', k), find(strcmp(statuses, status)) - 1);
      end
      [X, d, S, status] = meshdist_path_between(F, P, points(1, :), 300);
      wr('BX', X); wr('Bd', d); wr('BS', S); wr('Bs', find(strcmp(statuses, status)) - 1);""", tmp_path)
    V, F = _read(tmp_path / "P"), _read(tmp_path / "F").astype(np.int64)
    mesh = meshdist.Mesh(V, F)
    points = np.array([[39, 0.2, 0.3, 0.5], [8, 0, 0, 1]])
    D = mesh.distances_from_points(points, each=True)
    assert np.array_equal(D, _read(tmp_path / "D").T)
    assert np.array_equal(mesh.distances_from_points(points), _read(tmp_path / "D1")[:, 0])
    x = np.array([0.2, 0.3, 0.5]) @ V[F[39]]
    assert np.array_equal(mesh.distances_from_points((39, x), cartesian=True), _read(tmp_path / "Dc")[:, 0])
    python_starts = [0, 299, (39, (0.2, 0.3, 0.5)), (16, (0, 0.5, 0.5)), (599, (1, 0, 0)), (8, (0.1, 0.1, 0.8))]
    scale = np.ptp(V, axis=0).max()
    for k, start in enumerate(python_starts, 1):
        found = mesh.path(D[0], start, sources=(39, (0.2, 0.3, 0.5)))
        S = _read(tmp_path / f"S{k}")
        assert found.status == STATUSES[int(_read(tmp_path / f"s{k}")[0, 0])], start
        assert np.array_equal(found.faces, S[:, 0].astype(np.int64) - 1), start
        assert np.abs(found.barycentrics - S[:, 1:]).max() < 1e-12
        assert np.abs(found.points - _read(tmp_path / f"X{k}")).max() < 1e-12 * scale
    between = mesh.path_between((39, (0.2, 0.3, 0.5)), 299)
    assert between.distance == _read(tmp_path / "Bd")[0, 0]
    assert between.status == STATUSES[int(_read(tmp_path / "Bs")[0, 0])]
    assert np.array_equal(between.faces, _read(tmp_path / "BS")[:, 0].astype(np.int64) - 1)
    assert np.abs(between.points - _read(tmp_path / "BX")).max() < 1e-12 * scale
