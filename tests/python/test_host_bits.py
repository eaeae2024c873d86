"""The same bits as the Octave modules and readers (skipped where Octave is absent)."""
import numpy as np
import pytest

import colslope
import meshdist
from conftest import SOURCE_DIR, grid_mesh, read_doubles, two_pieces, write_doubles


def _host_maps(octave, tmp_path, V, F, sources, targets=None):
    write_doubles(tmp_path / "V", V)
    write_doubles(tmp_path / "F", F)
    write_doubles(tmp_path / "s", np.asarray(sources) + 1)
    options = ""
    if targets is not None:
        write_doubles(tmp_path / "t", np.asarray(targets) + 1)
        options = ", 'Targets', rd('t')'"
    octave.run(f"""
      rd = @(n) fread(fopen(n), Inf, 'double');
      P = reshape(rd('V'), [], 3); F = reshape(rd('F'), [], 3);
      h = meshdist('init', int32(F), P(:,1), P(:,2), P(:,3));
      D = meshdist('march', h, rd('s')'{options}, 'Threads', 3);
      fid = fopen('D', 'w'); fwrite(fid, D, 'double'); fclose(fid);""", tmp_path)
    rows = len(V) if targets is None else len(targets)
    return read_doubles(tmp_path / "D", (rows, len(sources)))


@pytest.mark.parametrize("mesh", ["grid", "jittered", "pieces", "torus"])
def test_maps_equal_the_host_modules(octave, tmp_path, mesh):
    if mesh == "torus":
        V, F = meshdist.read_mesh(SOURCE_DIR / "examples" / "data" / "bumpy_torus.off")
    else:
        V, F = {"grid": grid_mesh(7, 8), "jittered": grid_mesh(12, 11, jitter=0.4), "pieces": two_pieces()}[mesh]
    sources = np.arange(0, len(V), max(1, len(V) // 17))
    host = _host_maps(octave, tmp_path, V, F, sources)
    assert np.array_equal(meshdist.Mesh(V, F).distances(sources), host.T)
    targets = sources[::-1][:5]
    host = _host_maps(octave, tmp_path, V, F, sources, targets)
    assert np.array_equal(meshdist.Mesh(V, F).distances(sources, targets=targets), host.T)
    assert np.array_equal(meshdist.distance_matrix(V, F, targets), _host_maps(octave, tmp_path, V, F, targets, targets).T)


@pytest.mark.parametrize("m, n", [(1, 3), (5, 7), (33, 100), (70, 3)])
def test_colslope_equals_the_host_module(octave, tmp_path, m, n):
    rng = np.random.default_rng(m + 7 * n)
    C, A, B = rng.normal(size=(m, m)), rng.normal(size=(m, n)), rng.normal(size=(m, n))
    for name, value in zip("CAB", (C, A, B)):
        write_doubles(tmp_path / name, value)
    octave.run(f"""
      rd = @(n, r) reshape(fread(fopen(n), Inf, 'double'), r, []);
      S = colslope(rd('C', {m}), rd('A', {m}), rd('B', {m}));
      fid = fopen('S', 'w'); fwrite(fid, S, 'double'); fclose(fid);""", tmp_path)
    assert np.array_equal(colslope.colslope(C, A, B), read_doubles(tmp_path / "S", (m, m)))
