"""Bad input: the right exception with the host module's wording, never a crash."""
import numpy as np
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st
from hypothesis.extra import numpy as hnp

import colslope
import meshdist
from conftest import grid_mesh

V, F = grid_mesh(4, 5)
MESH = meshdist.Mesh(V, F)

CASES = [
    (lambda: meshdist.Mesh(V[:, :2], F), ValueError, r"Mesh: V must be an n-by-3 array of real vertex coordinates, not a 20-by-2 float64 array"),
    (lambda: meshdist.Mesh(V + 1j, F), TypeError, r"not a 20-by-3 complex128 array"),
    (lambda: meshdist.Mesh(V, F.astype(float)), TypeError, r"F must be an m-by-3 integer array of 0-based vertex indices, not a 24-by-3 float64 array; float indices are refused"),
    (lambda: meshdist.Mesh(V, F[:, :2]), ValueError, r"F must be an m-by-3 integer array"),
    (lambda: meshdist.Mesh(V, np.vstack([F, [[0, 20, 1]]])), ValueError,
     r"face row 24 \(column 1\) of F names vertex index 20, outside 0 \.\.\. 19; faces are 0-based"),
    (lambda: meshdist.Mesh(V, np.vstack([F, [[0, 1, -1]]])), ValueError, r"names vertex index -1, outside 0 \.\.\. 19"),
    (lambda: meshdist.Mesh(np.where(np.arange(60).reshape(20, 3) == 7, np.nan, V), F), ValueError,
     r"vertex 2 has the coordinate nan \(column 1\); coordinates must be finite"),
    (lambda: meshdist.Mesh(np.where(np.arange(60).reshape(20, 3) == 0, -np.inf, V), F), ValueError, r"-inf"),
    (lambda: meshdist.Mesh([[0, 0], [1]], F), TypeError, r"cannot be converted"),
    (lambda: MESH.distances(20), ValueError,
     r"distances: source 20 \(element 0 of sources\) names no vertex; sources are 0-based vertex indices 0 \.\.\. 19"),
    (lambda: MESH.distances([1, -1]), ValueError, r"source -1 \(element 1 of sources\) names no vertex"),
    (lambda: MESH.distances([1.0, 2.0]), TypeError, r"sources must be integers .*float indices are refused"),
    (lambda: MESH.distances(["a"]), TypeError, r"sources must be integers"),
    (lambda: MESH.distances([[1, 2]]), ValueError, r"one integer or a vector"),
    (lambda: MESH.distances(1, targets=[0, 99]), ValueError, r"target 99 \(element 1 of targets\) names no vertex"),
    (lambda: MESH.distances(1, targets=2), ValueError, r"targets must be a vector"),
    (lambda: MESH.distances(1, threads=0), ValueError, r"threads must be a whole number of threads, at least 1, not 0"),
    (lambda: MESH.distances(1, threads=2.0), TypeError, r"threads must be a whole number"),
    (lambda: MESH.distances(1, threads=True), TypeError, r"threads must be a whole number"),
    (lambda: MESH.march(np.zeros(19)), ValueError, r"march: initial must have shape \(20,\) or \(K, 20\)"),
    (lambda: MESH.march(np.full(20, np.nan)), ValueError, r"NaN"),
    (lambda: MESH.distance_to_set([]), ValueError, r"at least one vertex"),
    (lambda: meshdist.distance_matrix(V, F, [0, 20]), ValueError, r"sample 20 \(element 1 of samples\) names no vertex"),
    (lambda: meshdist.distance_matrix(V, F, [0], chunk_size=0), ValueError, r"chunk_size must be a whole number, at least 1"),
    (lambda: meshdist.farthest_point_samples(V, F, 21), ValueError, r"k must be a whole number of samples in 0 \.\.\. 20"),
    (lambda: meshdist.farthest_point_samples(V, F, 2, first=20), ValueError, r"first must be a vertex index"),
    (lambda: colslope.colslope(np.eye(2), np.ones((3, 4)), np.ones((3, 4))), ValueError,
     r"C must be M-by-M with M = size\(A,1\) = 3; got 2-by-2\."),
    (lambda: colslope.colslope(np.eye(3), np.ones((3, 4)), np.ones((3, 5))), ValueError,
     r"B must be M-by-N like A \(3-by-4\); got 3-by-5\."),
    (lambda: colslope.colslope(np.eye(3), np.ones((3, 4)) + 1j, np.ones((3, 4))), TypeError,
     r"A must be a real, full double matrix; got a complex128 array\."),
    (lambda: colslope.colslope(np.eye(3), np.ones(3), np.ones((3, 4))), ValueError, r"got an array with 1 dimensions"),
]


@pytest.mark.parametrize("call, kind, text", CASES)
def test_bad_input_raises_with_the_hosts_wording(call, kind, text):
    with pytest.raises(kind, match=text):
        call()


def test_the_private_binding_rechecks_what_memory_depends_on():
    handle = MESH._handle
    good = np.zeros((1, 20))
    for sources, result in [(np.array([20], np.int32), good), (np.array([0], np.int64), good),
                            (np.array([0], np.int32), np.zeros((1, 19))), (np.array([0], np.int32), np.zeros((2, 20))),
                            (np.array([0], np.int32), np.zeros((20, 2))[:, 0][None, :])]:
        with pytest.raises((ValueError, TypeError)):
            handle.march(sources, None, None, 0, result)
    with pytest.raises((ValueError, TypeError)):
        handle.march(np.array([0], np.int32), None, np.array([-1], np.int32), 0, good)


DTYPES = st.sampled_from([np.float64, np.float32, np.int32, np.int64, np.uint8, np.int8, np.complex128, np.bool_])


@settings(max_examples=300, deadline=None, suppress_health_check=list(HealthCheck))
@given(vertices=hnp.arrays(DTYPES, hnp.array_shapes(min_dims=0, max_dims=3, max_side=6)),
       faces=hnp.arrays(st.sampled_from([np.float64, np.int32, np.int64, np.uint8, np.int16]),
                        hnp.array_shapes(min_dims=0, max_dims=3, max_side=6), elements=st.integers(0, 6)),
       fortran=st.booleans())
def test_fuzz_mesh_construction(vertices, faces, fortran):
    if fortran:
        vertices, faces = np.asfortranarray(vertices), np.asfortranarray(faces)
    try:
        mesh = meshdist.Mesh(vertices, faces)
    except (TypeError, ValueError):
        return
    d = mesh.distances(range(mesh.vertex_count))
    assert d.shape == (mesh.vertex_count, mesh.vertex_count)


@settings(max_examples=300, deadline=None)
@given(sources=hnp.arrays(st.sampled_from([np.int32, np.int64, np.int16, np.float64, np.float32, np.complex128]), hnp.array_shapes(min_dims=0, max_dims=2, max_side=5),
                          elements=st.integers(-25, 25)),
       targets=st.none() | hnp.arrays(st.sampled_from([np.int32, np.int64, np.int16, np.float64]),
                                      hnp.array_shapes(min_dims=0, max_dims=2, max_side=5),
                                      elements=st.integers(-25, 25)),
       threads=st.none() | st.integers(-2, 40), step=st.integers(1, 3))
def test_fuzz_distances(sources, targets, threads, step):
    try:
        D = MESH.distances(sources[..., ::step] if sources.ndim else sources, targets=targets, threads=threads)
    except (TypeError, ValueError):
        return
    assert D.dtype == np.float64 and np.isfinite(D).all()


@settings(max_examples=150, deadline=None)
@given(initial=hnp.arrays(st.just(np.float64),
                          st.sampled_from([(20,), (2, 20), (20, 2), (0, 20), (3, 19), ()]),
                          elements=st.floats(-1, 10) | st.just(np.inf)))
def test_fuzz_march(initial):
    try:
        MESH.march(initial)
    except (TypeError, ValueError):
        pass


@settings(max_examples=150, deadline=None)
@given(m=st.integers(0, 5), n=st.integers(0, 5), dm=st.integers(-1, 1), dn=st.integers(-1, 1),
       dtype=DTYPES, order=st.sampled_from("CF"))
def test_fuzz_colslope(m, n, dm, dn, dtype, order):
    C = np.ones((max(m + dm, 0), m), dtype=dtype, order=order)
    A = np.ones((m, n), dtype=dtype, order=order)
    B = np.zeros((m, max(n + dn, 0)), dtype=dtype, order=order)
    try:
        S = colslope.colslope(C, A, B)
    except (TypeError, ValueError):
        return
    assert S.shape == (m, m)
