"""Mesh: shapes, layouts read in place, targets, initial distances, threads, lifetime."""
import concurrent.futures
import gc
import weakref

import numpy as np
import pytest

import meshdist
from conftest import grid_mesh, two_pieces


def test_maps_are_rows_with_targets_and_one_int(grid):
    V, F = grid
    mesh = meshdist.Mesh(V, F)
    D = mesh.distances([0, 5, 5, 40])
    assert D.shape == (4, len(V)) and D.dtype == np.float64 and D.flags.c_contiguous
    assert [D[k, s] for k, s in enumerate([0, 5, 5, 40])] == [0.0] * 4
    assert np.array_equal(D[1], D[2])
    one = mesh.distances(5)
    assert one.shape == (len(V),) and np.array_equal(one, D[1])
    targets = [3, 0, 3, 41]
    assert np.array_equal(mesh.distances([0, 5, 5, 40], targets=targets), D[:, targets])
    assert mesh.distances([1, 2], targets=[]).shape == (2, 0)
    assert mesh.distances([]).shape == (0, len(V))
    # A row is a map: its neighbour's distance is at most the edge between them.
    assert D[0, 1] == pytest.approx(np.linalg.norm(V[1] - V[0]))


@pytest.mark.parametrize("layout", ["C", "F", "strided", "int_coordinates", "int64_faces", "uint16_faces"])
def test_every_layout_and_dtype_gives_the_same_bits(grid, layout):
    V, F = grid
    expected = meshdist.Mesh(V, F.astype(np.int32)).distances(range(0, len(V), 5))
    big = np.zeros((len(V), 7))
    big[:, 1:7:2] = V
    faces = F.astype(np.int32)
    vertices = {"C": V, "F": np.asfortranarray(V), "strided": big[:, 1:7:2]}.get(layout, V)
    if layout == "int_coordinates":
        vertices = np.round(V * 4)
        expected = meshdist.Mesh(vertices, faces).distances(range(0, len(V), 5))
        vertices = vertices.astype(np.int64)
    if layout == "int64_faces":
        faces = F.astype(np.int64)
    if layout == "uint16_faces":
        faces = F.astype(np.uint16)
    got = meshdist.Mesh(vertices, faces).distances(range(0, len(V), 5))
    assert np.array_equal(got, expected)


def test_unreached_vertices_are_at_far_distance():
    mesh = meshdist.Mesh(*two_pieces())
    assert meshdist.FAR_DISTANCE == 9999999.0
    assert mesh.distances(0)[3:].tolist() == [9999999.0] * 3
    assert mesh.distance_to_set([0, 4])[[0, 4]].tolist() == [0.0, 0.0]


def test_march_from_zeros_is_the_source_map_and_distance_to_set_the_least(grid):
    V, F = grid
    mesh = meshdist.Mesh(V, F)
    initial = np.full((3, len(V)), np.inf)
    for k, s in enumerate([0, 9, 30]):
        initial[k, s] = 0.0
    assert np.array_equal(mesh.march(initial), mesh.distances([0, 9, 30]))
    assert np.array_equal(mesh.march(initial[1]), mesh.distances(9))
    # Read in place: a Fortran-ordered initial array gives the same bits.
    assert np.array_equal(mesh.march(np.asfortranarray(initial), targets=[2, 1]),
                          mesh.distances([0, 9, 30], targets=[2, 1]))
    together = np.full(len(V), np.inf)
    together[[0, 30]] = 0.0
    assert np.array_equal(mesh.distance_to_set([0, 30, 30]), mesh.march(together))
    assert (mesh.distance_to_set([0, 30]) <= mesh.distances([0, 30]).min(axis=0)).all()


def test_bits_never_depend_on_threads():
    V, F = grid_mesh(12, 13, jitter=0.3)
    mesh = meshdist.Mesh(V, F)
    sources = np.arange(0, len(V), 3)
    expected = mesh.distances(sources, threads=1)
    for threads in (2, 3, 7, None):
        assert np.array_equal(mesh.distances(sources, threads=threads), expected)
        assert np.array_equal(mesh.distances(sources, targets=sources[::-1], threads=threads),
                              expected[:, sources[::-1]])


def test_one_mesh_from_many_python_threads():
    V, F = grid_mesh(15, 15, jitter=0.3)
    mesh = meshdist.Mesh(V, F)
    expected = {s: mesh.distances(s) for s in range(0, len(V), 11)}
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        jobs = {pool.submit(mesh.distances, [s] * 3, None, 2): s for s in expected for _ in range(3)}
        for job, s in jobs.items():
            assert np.array_equal(job.result(), np.tile(expected[s], (3, 1)))


def test_close_with_and_garbage_collection(grid):
    V, F = grid
    with meshdist.Mesh(V, F) as mesh:
        assert not mesh.closed and mesh.memory_bytes > 0
    assert mesh.closed
    with pytest.raises(ValueError, match="closed"):
        mesh.distances(0)
    mesh.close()  # twice is harmless
    handle = weakref.ref(meshdist.Mesh(V, F)._handle)
    gc.collect()
    assert handle() is None


def test_mesh_is_immutable_and_inputs_are_not_kept(grid):
    V, F = grid
    V = V.copy()
    mesh = meshdist.Mesh(V, F)
    before = mesh.distances(0)
    V[:] = 0.0
    assert np.array_equal(mesh.distances(0), before)
    with pytest.raises(AttributeError):
        mesh.vertex_count = 3


def test_result_is_written_by_the_core_without_copies(grid):
    V, F = grid
    mesh = meshdist.Mesh(V, F)
    one = mesh.distances(3)
    assert one.base is not None and one.base.shape == (1, len(V))  # a row of the core's result, not a copy


def test_the_gil_is_released_while_the_core_computes():
    V, F = grid_mesh(150, 150, jitter=0.3)
    mesh = meshdist.Mesh(V, F)
    import threading
    done = threading.Event()
    worker = threading.Thread(target=lambda: (mesh.distances(range(24), threads=1), done.set()))
    spins = 0
    worker.start()
    while not done.is_set():
        spins += 1
    worker.join()
    # With the GIL held for the whole call this loop would barely run.
    assert spins > 10000


def test_arrays_of_the_cores_dtypes_are_passed_on_uncopied(grid):
    from meshdist import _arguments
    V, F = grid
    faces = F.astype(np.int32)
    wide = np.zeros((len(V), 5))
    for vertices in (V, np.asfortranarray(V), wide[:, 1:4], V[::-1]):
        assert _arguments.vertex_array(vertices, "Mesh") is vertices
    for indices in (faces, np.asfortranarray(faces), faces[::2]):
        assert _arguments.face_array(indices, len(V), "Mesh") is indices
    sources = np.arange(5, dtype=np.int32)
    assert _arguments.vertex_indices(sources, len(V), "distances", "sources")[0] is sources
    # Copied once where the core cannot read the layout or the dtype.
    assert _arguments.vertex_array(V.astype(np.float32), "Mesh").dtype == np.float64
    assert _arguments.vertex_array(V.astype(">f8"), "Mesh").dtype.isnative


def test_close_while_another_thread_marches_waits_for_that_march():
    import time
    V, F = grid_mesh(120, 120, jitter=0.3)
    expected = meshdist.Mesh(V, F).distances(range(12), threads=1)
    closed_during_a_march = 0
    with concurrent.futures.ThreadPoolExecutor(1) as pool:
        for _ in range(10):
            mesh = meshdist.Mesh(V, F)
            running = pool.submit(mesh.distances, range(12), None, 1)
            while not running.running():
                pass
            time.sleep(0.005)
            mesh.close()
            during = not running.done()
            try:
                assert np.array_equal(running.result(), expected)
                closed_during_a_march += during
            except ValueError as error:  # closed before that march began: refused
                assert "closed" in str(error)
            assert mesh.closed
    assert closed_during_a_march > 0
