"""distance_matrix, farthest_point_samples, colslope: against the Mesh calls and plain numpy."""
import _thread
import threading

import numpy as np
import pytest

import colslope
import meshdist
from conftest import grid_mesh, two_pieces


def test_distance_matrix_is_the_maps_at_the_samples_in_any_chunking():
    V, F = grid_mesh(9, 10, jitter=0.3)
    samples = [4, 0, 77, 4, 31]
    expected = meshdist.Mesh(V, F).distances(samples, targets=samples)
    for chunk in (1, 2, 5, 100):
        assert np.array_equal(meshdist.distance_matrix(V, F, samples, chunk_size=chunk, threads=3), expected)
    symmetric = meshdist.distance_matrix(V, F, samples, symmetric=True)
    assert np.array_equal(symmetric, (expected + expected.T) / 2) and np.array_equal(symmetric, symmetric.T)
    assert not np.array_equal(expected, expected.T)  # first-order marching is not symmetric
    assert meshdist.distance_matrix(V, F, []).shape == (0, 0)


def test_farthest_point_samples_follow_the_host_rule():
    V, F = grid_mesh(8, 9, jitter=0.3)
    samples, d = meshdist.farthest_point_samples(V, F, 6, first=10, return_distances=True)
    mesh = meshdist.Mesh(V, F)
    least = np.full(len(V), np.inf)
    for i, s in enumerate(samples):
        assert s == (10 if i == 0 else int(np.argmax(least)))
        least = np.minimum(least, mesh.distances(int(s)))
    assert np.array_equal(d, least) and samples.dtype == np.int64
    # Every piece gets a sample before any piece gets a second one.
    assert sorted(meshdist.farthest_point_samples(*two_pieces(), 2)) == [0, 3]  # unreached all tie: the lowest index
    none, d0 = meshdist.farthest_point_samples(V, F, 0, return_distances=True)
    assert none.shape == (0,) and np.isinf(d0).all()


def test_keyboard_interrupt_stops_between_chunks():
    V, F = grid_mesh(60, 60, jitter=0.3)
    timer = threading.Timer(0.3, _thread.interrupt_main)
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            for _ in range(1000):
                meshdist.distance_matrix(V, F, np.arange(0, 3600, 2), chunk_size=4, threads=1)
    finally:
        timer.cancel()


def _colslope_reference(C, A, B):
    R = C @ A - B
    norms = np.sqrt((R * R).sum(axis=0))
    return (R / norms) @ A.T


@pytest.mark.parametrize("m, n", [(1, 1), (3, 5), (17, 40), (64, 9)])
def test_colslope_any_order_same_bits(m, n):
    rng = np.random.default_rng(m * 100 + n)
    C, A, B = rng.normal(size=(m, m)), rng.normal(size=(m, n)), rng.normal(size=(m, n))
    S = colslope.colslope(np.asfortranarray(C), np.asfortranarray(A), np.asfortranarray(B))
    assert S.shape == (m, m) and S.flags.f_contiguous
    np.testing.assert_allclose(S, _colslope_reference(C, A, B), rtol=1e-10, atol=1e-12)
    for threads in (1, 4, None):
        assert np.array_equal(colslope.colslope(C, A, B, threads=threads), S)      # C order, copied once
    big = np.zeros((2 * m, 2 * n), order="F")
    big[::2, ::2] = A
    assert np.array_equal(colslope.colslope(C.astype(np.float32).astype(np.float64), big[::2, ::2], B),
                          colslope.colslope(C.astype(np.float32), A, B))
