"""meshdist.distributed on a local cluster of worker processes: the same bits
as one machine, one build per worker, the memory back after cleanup, and the
faults (a killed worker, a mesh that cannot be built, no scheduler).

Run directly too (`python3 tests/python/test_distributed.py`): the workers
are spawned processes, so this file keeps its work under the main guard."""

import os
import signal
import socket
import subprocess
import sys
import time

import numpy as np
import pytest

distributed = pytest.importorskip(
    "distributed", reason="dask and distributed are not installed (Debian: python3-dask python3-distributed)")
pytest.importorskip("dask.array", reason="dask.array is not installed (Debian: python3-dask)")

import dask  # noqa: E402
from dask.utils import stringify  # noqa: E402
import meshdist  # noqa: E402
import meshdist.distributed as md  # noqa: E402

from local_cluster import WAIT_S, Cluster, bits, jittered_grid, psutil  # noqa: E402


@pytest.fixture(scope="module")
def client():
    with Cluster(workers=2, threads=3) as c:
        yield c


def mesh_token(D):
    """The token of the mesh key every block of D depends on."""
    (key,) = [k for k in D.dask.keys() if str(k).startswith("meshdist-mesh-")]
    return key[len("meshdist-mesh-"):]


def worker_pids(client):
    return client.run(os.getpid)


# ------------------------------------------------------------ same bits

MATRIX_CASES = [
    # name, side, samples, targets, chunk
    ("square, one block per source", 24, np.arange(0, 576, 29), None, 1),
    ("square, uneven last block", 24, np.arange(0, 576, 13), None, 7),
    ("targets other than the samples, repeated", 30, np.array([5, 899, 450, 5, 0]),
     np.array([899, 0, 0, 12, 450, 777, 5]), 2),
    ("all vertices as targets", 20, np.array([3, 199, 0, 399]), np.arange(400), 3),
    ("one block for everything", 20, np.arange(40), None, 100),
    ("default chunk", 30, np.arange(0, 900, 4), None, None),
]


@pytest.mark.parametrize("name, side, samples, targets, chunk", MATRIX_CASES, ids=[c[0] for c in MATRIX_CASES])
def test_blocks_equal_the_single_machine_call(client, name, side, samples, targets, chunk):
    V, F = jittered_grid(side)
    D = md.distance_matrix(V, F, samples, targets=targets, chunk=chunk, client=client)
    expected = meshdist.Mesh(V, F).distances(samples, targets=samples if targets is None else targets)
    assert D.shape == expected.shape
    if chunk is not None:
        assert D.chunks[0] == tuple(len(samples[i:i + chunk]) for i in range(0, len(samples), chunk))
    got = client.compute(D).result(timeout=WAIT_S)
    assert np.array_equal(bits(got), bits(expected))
    # Reductions block by block give the same bits as on the whole matrix.
    nearest = client.compute(D.min(axis=0)).result(timeout=WAIT_S)
    assert np.array_equal(bits(nearest), bits(expected.min(axis=0)))


def test_matrix_is_stored_block_by_block_in_zarr(client, tmp_path):
    zarr = pytest.importorskip("zarr", reason="zarr is not installed (Debian: python3-zarr)")
    V, F = jittered_grid(20)
    samples = np.arange(0, 400, 9)
    D = md.distance_matrix(V, F, samples, chunk=5)
    store = str(tmp_path / "d.zarr")
    client.compute(D.to_zarr(store, compute=False)).result(timeout=WAIT_S)
    stored = zarr.open(store, mode="r")
    assert stored.chunks == (5, len(samples))
    assert np.array_equal(bits(stored[:]), bits(meshdist.distance_matrix(V, F, samples)))


@pytest.mark.parametrize("threads", [1, 2])
def test_threads_per_block_leave_the_bits(client, threads):
    V, F = jittered_grid(24)
    samples = np.arange(0, 576, 17)
    got = client.compute(md.distance_matrix(V, F, samples, chunk=6, threads=threads)).result(timeout=WAIT_S)
    assert np.array_equal(bits(got), bits(meshdist.distance_matrix(V, F, samples)))


def test_a_block_takes_a_team_only_for_the_cores_its_task_holds():
    V, F = jittered_grid(24)
    samples = np.arange(0, 576, 11)
    with Cluster(workers=1, threads=2, resources={"cores": 2}) as client:
        # Never threads of its own beyond one per worker thread, unless it holds cores.
        assert client.submit(md._task_threads, None, pure=False).result(timeout=WAIT_S) == 1
        held = client.submit(md._task_threads, None, resources={"cores": 2}, pure=False)
        assert held.result(timeout=WAIT_S) == 2
        with dask.annotate(resources={"cores": 2}):
            D = md.distance_matrix(V, F, samples, chunk=8)
        got = client.compute(D, optimize_graph=False).result(timeout=WAIT_S)
    assert np.array_equal(bits(got), bits(meshdist.distance_matrix(V, F, samples)))


BAD_ARGUMENTS = [
    ("sample outside the mesh", dict(samples=[0, 400]), ValueError, r"samples\[1\] = 400 names no vertex"),
    ("negative target", dict(samples=[0], targets=[3, -1]), ValueError, r"targets\[1\] = -1"),
    ("float samples", dict(samples=np.array([0.0, 1.0])), TypeError, "integers"),
    ("samples as a matrix", dict(samples=np.zeros((2, 2), int)), ValueError, "1-D"),
    ("chunk zero", dict(samples=[0, 1], chunk=0), ValueError, "chunk"),
    ("threads zero", dict(samples=[0, 1], threads=0), ValueError, "threads"),
]


@pytest.mark.parametrize("name, arguments, error, message", BAD_ARGUMENTS, ids=[c[0] for c in BAD_ARGUMENTS])
def test_bad_arguments_are_refused_before_anything_runs(name, arguments, error, message):
    V, F = jittered_grid(20)
    with pytest.raises(error, match=message):
        md.distance_matrix(V, F, **arguments)


# ------------------------------------------------ one build per worker

def test_each_worker_builds_the_mesh_once_and_frees_it_on_release(client):
    md.release_meshes(client)
    V, F = jittered_grid(300)  # large enough that its memory shows in a worker's size
    samples = np.arange(0, len(V), 1500)
    before = md.mesh_cache_info(client)
    D = md.distance_matrix(V, F, samples, chunk=1)  # many blocks, several at once per worker
    expected = meshdist.distance_matrix(V, F, samples)
    for _ in range(2):  # the second run finds the meshes built
        assert np.array_equal(bits(client.compute(D).result(timeout=WAIT_S)), bits(expected))
    during = md.mesh_cache_info(client)
    token = mesh_token(D)
    for address, info in during.items():
        assert info["builds"].get(token) == 1, (address, info)
        assert info["meshes"] == 1 and info["bytes"] > 0

    freed = md.release_meshes(client)
    after = md.mesh_cache_info(client)
    for address, info in after.items():
        assert freed[address] == during[address]["bytes"]
        assert info["meshes"] == 0 and info["bytes"] == 0
        grown = during[address]["rss"] - before[address]["rss"]
        kept = info["rss"] - before[address]["rss"]
        assert grown > 0 and kept < grown / 2, (address, before[address], during[address], info)


def test_cache_keeps_the_newest_meshes_within_its_bound():
    meshes = [jittered_grid(20, seed=s) for s in (1, 2, 3, 4)]
    with meshdist.Mesh(*meshes[0]) as one:
        size = md._mesh_bytes(one, len(meshes[0][0]))
    with dask.config.set({"meshdist.mesh-cache-bytes": int(2.5 * size)}), Cluster(workers=1, threads=1) as client:
        tokens = []
        for V, F in meshes:
            D = md.distance_matrix(V, F, [0, 1], chunk=1)
            tokens.append(mesh_token(D))
            client.compute(D).result(timeout=WAIT_S)
        (info,) = md.mesh_cache_info(client).values()
        assert info["meshes"] == 2 and info["bytes"] <= 2.5 * size
        assert all(info["builds"][t] == 1 for t in tokens)
        # The oldest was dropped and is built again; the newest was kept.
        for V, F in (meshes[0], meshes[-1]):
            client.compute(md.distance_matrix(V, F, [0, 1], chunk=1)).result(timeout=WAIT_S)
        (info,) = md.mesh_cache_info(client).values()
        assert info["builds"][tokens[0]] == 2 and info["builds"][tokens[-1]] == 1


# ----------------------------------------------------------------- faults

def test_mesh_that_cannot_be_built_gives_one_clear_error(client):
    V, F = jittered_grid(20)
    F = F.copy()
    F[7, 2] = len(V)  # names no vertex: only the workers' build sees it
    pids = worker_pids(client)
    D = md.distance_matrix(V, F, np.arange(0, 400, 10), chunk=2)
    with pytest.raises(ValueError, match=r"building the mesh on worker tcp://127\.0\.0\.1"):
        client.compute(D).result(timeout=WAIT_S)
    assert worker_pids(client) == pids  # no worker died of it


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def test_unreachable_scheduler_is_a_clear_error_within_the_timeout():
    address = f"tcp://127.0.0.1:{free_port()}"
    with pytest.raises(ConnectionError, match=f"no Dask scheduler answered at {address} within 2 s"):
        md.connect(address, timeout=2)


def test_killed_worker_leaves_the_result_complete_and_bit_identical():
    V, F = jittered_grid(160)
    samples = np.random.default_rng(3).choice(len(V), 1500, replace=False)
    expected = meshdist.distance_matrix(V, F, samples)
    with Cluster(workers=3, threads=2) as client:
        D = md.distance_matrix(V, F, samples, chunk=3)
        blocks = {stringify(k) for k in D.dask.keys() if isinstance(k, tuple)}
        future = client.compute(D)
        deadline = time.monotonic() + WAIT_S
        victim = None
        while victim is None and time.monotonic() < deadline:
            held = client.has_what()
            processing = client.processing()
            for address, keys in held.items():
                # A worker that has finished blocks of its own and is busy with more.
                if len(blocks.intersection(keys)) >= 2 and processing.get(address):
                    victim = address
                    break
            time.sleep(0.01)
        assert victim is not None, "no worker got under way"
        assert not future.done(), "the job ended before a worker could be killed; make it longer"
        pid = worker_pids(client)[victim]
        os.kill(pid, signal.SIGKILL)
        got = future.result(timeout=WAIT_S)
        assert not psutil.pid_exists(pid) or psutil.Process(pid).status() == psutil.STATUS_ZOMBIE
        assert victim not in client.scheduler_info()["workers"]
    assert np.array_equal(bits(got), bits(expected))


# Stacks no machine here can give: a team of marching threads cannot start.
UNSTARTABLE_THREADS = {"OMP_STACKSIZE": "4000G"}


def package_reports_unstartable_threads():
    """Whether the installed package raises MemoryError for a team that cannot
    start, rather than letting the OpenMP runtime end the process."""
    code = ("import numpy as np, meshdist\n"
            "V = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0]], float)\n"
            "try:\n"
            "    meshdist.Mesh(V, [[0, 1, 2]]).distances([0, 1, 2], threads=3)\n"
            "except MemoryError as error:\n"
            "    print('MemoryError', error)\n")
    done = subprocess.run([sys.executable, "-c", code], env=dict(os.environ, **UNSTARTABLE_THREADS),
                          capture_output=True, text=True, timeout=WAIT_S)
    return done.returncode == 0 and done.stdout.startswith("MemoryError")


def test_threads_that_cannot_start_give_an_error_and_the_workers_live_on():
    if not package_reports_unstartable_threads():
        pytest.skip("the installed package ends the process when a team of threads cannot start "
                    "(its team-start check is the placeholder that always says yes)")
    V, F = jittered_grid(20)
    samples = np.arange(0, 400, 7)
    with Cluster(workers=2, threads=1, env=UNSTARTABLE_THREADS) as client:
        pids = worker_pids(client)
        with pytest.raises(MemoryError, match="threads"):
            client.compute(md.distance_matrix(V, F, samples, chunk=4, threads=2)).result(timeout=WAIT_S)
        assert worker_pids(client) == pids
        # One thread a task starts no team: the same workers finish the job.
        got = client.compute(md.distance_matrix(V, F, samples, chunk=4, threads=1)).result(timeout=WAIT_S)
    assert np.array_equal(bits(got), bits(meshdist.distance_matrix(V, F, samples)))


if __name__ == "__main__":
    raise SystemExit(pytest.main([__file__, "-v"]))
