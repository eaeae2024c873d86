"""meshdist.distributed.map_meshes on a local cluster: one result per mesh,
the same bits as one machine, a restarted job doing only what is left, and
a file that cannot be read named in the summary while the rest goes on.

Run directly too (`python3 tests/python/test_map_meshes.py`): the workers
are spawned processes, so this file keeps its work under the main guard."""

import os
import pathlib

import numpy as np
import pytest

distributed = pytest.importorskip(
    "distributed", reason="dask and distributed are not installed (Debian: python3-dask python3-distributed)")

import meshdist  # noqa: E402
import meshdist.distributed as md  # noqa: E402
from local_cluster import Cluster, bits, jittered_grid  # noqa: E402

K = 6


def write_off(path, V, F):
    path.parent.mkdir(parents=True, exist_ok=True)
    lines = ["OFF", f"{len(V)} {len(F)} 0"]
    lines += [" ".join(repr(float(c)) for c in v) for v in V]
    lines += ["3 " + " ".join(str(int(i)) for i in f) for f in F]
    path.write_text("\n".join(lines) + "\n")


@pytest.fixture(scope="module")
def client():
    with Cluster(workers=2, threads=2) as c:
        yield c


@pytest.fixture
def collection(tmp_path):
    """Four readable meshes (two of one base name in different folders) and
    two files that cannot be read."""
    good = []
    for name, side, seed in [("a", 9, 1), ("b", 10, 2), ("sub/a", 11, 3), ("c", 8, 4)]:
        path = tmp_path / "meshes" / f"{name}.off"
        write_off(path, *jittered_grid(side, seed))
        good.append(str(path))
    broken = tmp_path / "meshes" / "broken.off"
    broken.write_text("OFF\n4 2 0\n0 0 0\n1 0 0\n")  # ends before its vertices do
    missing = tmp_path / "meshes" / "missing.off"
    return good, [str(broken), str(missing)], str(tmp_path / "out")


def stamps(summary):
    return {p: os.stat(r).st_mtime_ns for p, r in summary.results.items()}


def check_result(path, result):
    V, F = meshdist.read_mesh(path)
    samples = meshdist.farthest_point_samples(V, F, K)
    with np.load(result, allow_pickle=False) as stored:
        assert np.array_equal(stored["samples"], samples)
        assert np.array_equal(bits(stored["matrix"]), bits(meshdist.distance_matrix(V, F, samples)))
        assert str(stored["source_path"]) == path
        assert int(stored["source_size"]) == os.stat(path).st_size
        assert int(stored["source_mtime_ns"]) == os.stat(path).st_mtime_ns
        assert int(stored["k"]) == K


@pytest.mark.parametrize("on_cluster", [True, False], ids=["cluster", "this process"])
def test_results_named_by_path_and_equal_to_one_machine(request, collection, on_cluster):
    good, unreadable, out = collection
    client = request.getfixturevalue("client") if on_cluster else None
    summary = md.map_meshes(good + unreadable, K, out, client=client)
    assert sorted(summary.written) == sorted(good) and summary.skipped == []
    assert sorted(summary.failed) == sorted(unreadable)
    assert "broken.off" in summary.failed[unreadable[0]]
    assert "missing.off" in summary.failed[unreadable[1]]
    results = [summary.results[p] for p in good]
    assert len(set(results)) == len(good)  # a.off and sub/a.off have results of their own
    assert sorted(os.listdir(out)) == sorted(os.path.basename(r) for r in results)  # no temporary left
    for path in good:
        check_result(path, summary.results[path])


def test_restarted_job_does_only_what_is_left(client, collection):
    good, unreadable, out = collection
    first = md.map_meshes(good[:2], K, out, client=client)
    assert sorted(first.written) == sorted(good[:2])
    done = stamps(first)

    # A writer stopped before its rename leaves a temporary file behind.
    stopped = md.result_path(good[2], out) + ".123-456.tmp"
    with open(stopped, "wb") as stream:
        stream.write(b"half a result")
    # A result of another k is not up to date.
    md.map_meshes(good[3:], K + 1, out, client=client)

    second = md.map_meshes(good + unreadable, K, out, client=client, progress=True)
    assert sorted(second.skipped) == sorted(good[:2])
    assert sorted(second.written) == sorted(good[2:])
    assert sorted(second.failed) == sorted(unreadable)
    assert {p: t for p, t in stamps(second).items() if p in done} == done  # not rewritten
    assert not os.path.exists(stopped)
    for path in good:
        check_result(path, second.results[path])

    # A source changed since its result was written is done again, alone.
    V, F = jittered_grid(12, seed=9)
    write_off(pathlib.Path(good[1]), V, F)
    third = md.map_meshes(good, K, out, client=client)
    assert third.written == [good[1]]
    assert sorted(third.skipped) == sorted(p for p in good if p != good[1])
    check_result(good[1], third.results[good[1]])


def test_bad_k_is_refused(tmp_path):
    with pytest.raises(ValueError, match="k must be a whole number"):
        md.map_meshes([], 0, str(tmp_path))


if __name__ == "__main__":
    raise SystemExit(pytest.main([__file__, "-v"]))
