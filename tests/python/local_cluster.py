"""A local cluster of worker processes for the tests of meshdist.distributed,
and the small meshes they share."""

import multiprocessing
import time

import distributed
import numpy as np
import psutil

# Every wait of these tests is bounded by this; a hang fails instead.
WAIT_S = 120


def jittered_grid(side, seed=7):
    """side-by-side vertices on a plane, jittered, each cell cut along a random diagonal."""
    rng = np.random.default_rng(seed)
    x, y = np.meshgrid(np.arange(side, dtype=float), np.arange(side, dtype=float), indexing="ij")
    V = np.c_[x.ravel(), y.ravel(), np.zeros(side * side)]
    inner = ((x > 0) & (x < side - 1) & (y > 0) & (y < side - 1)).ravel()
    V[inner, :2] += rng.uniform(-0.3, 0.3, size=(inner.sum(), 2))
    V[:, 2] = 0.1 * np.sin(V[:, 0]) * np.cos(0.7 * V[:, 1])
    corner = (np.arange(side - 1)[:, None] * side + np.arange(side - 1)[None, :]).ravel()
    flip = rng.random(corner.size) < 0.5
    a, b, c, d = corner, corner + side, corner + 1, corner + side + 1
    first = np.where(flip[:, None], np.c_[a, b, d], np.c_[a, b, c])
    second = np.where(flip[:, None], np.c_[a, d, c], np.c_[c, b, d])
    return V, np.r_[first, second].astype(np.int32)


def bits(a):
    return np.ascontiguousarray(a, dtype=np.float64).view(np.int64)


def children():
    """Live child processes; finished ones are reaped first (a killed worker
    stays a zombie until its parent collects it).  multiprocessing's resource
    tracker, started once for the interpreter's lifetime, is not the cluster's."""
    multiprocessing.active_children()
    alive = set()
    for child in psutil.Process().children(recursive=True):
        try:
            if child.status() != psutil.STATUS_ZOMBIE and "multiprocessing.resource_tracker" not in " ".join(child.cmdline()):
                alive.add(child.pid)
        except psutil.NoSuchProcess:
            pass
    return alive


class Cluster:
    """A local cluster of worker processes and its client, always closed, and
    no process of it left behind once closed."""

    def __init__(self, workers, threads, **options):
        self.before = children()
        self.cluster = distributed.LocalCluster(
            n_workers=workers, threads_per_worker=threads, processes=True, host="127.0.0.1",
            dashboard_address=None, **options)
        self.client = distributed.Client(self.cluster, timeout=WAIT_S)

    def __enter__(self):
        return self.client

    def __exit__(self, *failure):
        self.client.close()
        self.cluster.close()
        deadline = time.monotonic() + WAIT_S
        while children() - self.before and time.monotonic() < deadline:
            time.sleep(0.1)
        left = children() - self.before
        assert not left, f"processes left behind by the cluster: {[(p, psutil.Process(p).cmdline()) for p in sorted(left)]}"
