"""The Python binding against the C++ benchmarks: the same meshes, the same calls.

    python3 benchmarks/python/python_benchmark.py [--repeat N] [--only maps|matrix|memory]

Run it with the installed package (a venv made as the README says). It
prints, for each case, the fastest of N calls (the machine may be shared):
  maps      mesh.distances(range(64)) and the C++ benchmark's 64 evenly spread
            sources on the 160k- and 650k-vertex icospheres, at 1 thread and
            at every processor; compare with
            build/benchmarks/meshdist/distance_maps_benchmark --benchmark_filter=maps/icosphere
  matrix    distance_matrix(V, F, 1000 samples) on the 26k-vertex jittered grid
  memory    peak resident memory of mesh.distances(s, targets=t) above the
            built mesh, against the result plus one working state per thread
The meshes are made exactly as tests/support/test_meshes.cpp makes them (the
same vertex order and the same bits), so the maps are the C++ benchmark's maps.
"""
import argparse
import os
import subprocess
import sys
import time

import numpy as np

import meshdist
from meshdist import _meshdist

MASK = (1 << 64) - 1


class SplitMix:
    """tests/support's TestRandom."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def uniform(self):
        return (self.next() >> 11) * (1.0 / 9007199254740992.0)


def icosphere(subdivisions):
    t = (1.0 + np.sqrt(5.0)) / 2.0
    P = np.array([[-1, t, 0], [1, t, 0], [-1, -t, 0], [1, -t, 0], [0, -1, t], [0, 1, t], [0, -1, -t], [0, 1, -t],
                  [t, 0, -1], [t, 0, 1], [-t, 0, -1], [-t, 0, 1]], dtype=float)
    F = np.array([[0, 11, 5], [0, 5, 1], [0, 1, 7], [0, 7, 10], [0, 10, 11], [1, 5, 9], [5, 11, 4], [11, 10, 2],
                  [10, 7, 6], [7, 1, 8], [3, 9, 4], [3, 4, 2], [3, 2, 6], [3, 6, 8], [3, 8, 9], [4, 9, 5],
                  [2, 4, 11], [6, 2, 10], [8, 6, 7], [9, 8, 1]], dtype=np.int64)

    def normalise(Q):
        r = np.sqrt(Q[:, 0] * Q[:, 0] + Q[:, 1] * Q[:, 1] + Q[:, 2] * Q[:, 2])
        return Q / r[:, None]

    P = normalise(P)
    for _ in range(subdivisions):
        # Midpoints numbered in the order the face loop first meets them (ab, bc, ca).
        a, b, c = F[:, 0], F[:, 1], F[:, 2]
        ends = np.stack([np.stack([a, b], 1), np.stack([b, c], 1), np.stack([c, a], 1)], 1).reshape(-1, 2)
        keys = np.minimum(ends[:, 0], ends[:, 1]) << 32 | np.maximum(ends[:, 0], ends[:, 1])
        _, first, inverse = np.unique(keys, return_index=True, return_inverse=True)
        order = np.argsort(first, kind="stable")
        rank = np.empty_like(order)
        rank[order] = np.arange(order.size)
        new = ends[first[order]]
        P = np.vstack([P, normalise((P[new[:, 0]] + P[new[:, 1]]) / 2)])
        mid = (len(P) - len(new) + rank[inverse]).reshape(-1, 3)
        ab, bc, ca = mid[:, 0], mid[:, 1], mid[:, 2]
        F = np.stack([np.stack([a, ab, ca], 1), np.stack([b, bc, ab], 1), np.stack([c, ca, bc], 1),
                      np.stack([ab, bc, ca], 1)], 1).reshape(-1, 3)
    return P, F


def jittered_grid(n, jitter=0.3, seed=20261218):
    random = SplitMix(seed)
    h = 1.0 / (n - 1)
    V = np.zeros((n * n, 3))
    for j in range(n):
        for i in range(n):
            dx = dy = 0.0
            if 0 < i < n - 1 and 0 < j < n - 1:
                dx = (2 * random.uniform() - 1) * jitter * h
                dy = (2 * random.uniform() - 1) * jitter * h
            V[i + n * j, 0] = i * h + dx
            V[i + n * j, 1] = j * h + dy
    F = []
    for j in range(n - 1):
        for i in range(n - 1):
            v00 = i + n * j
            v10, v01, v11 = v00 + 1, v00 + n, v00 + n + 1
            F += [[v00, v10, v11], [v00, v11, v01]] if random.next() & 1 else [[v00, v10, v01], [v10, v11, v01]]
    return V, np.array(F, dtype=np.int32)


def fastest(call, repeat):
    best = np.inf
    for _ in range(repeat):
        start = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - start)
    return best


def bench_maps(repeat):
    processors = len(os.sched_getaffinity(0))
    print(f"maps: 64 full maps per call, fastest of {repeat} ({processors} processors)")
    for name, subdivisions in (("icosphere7_160k", 7), ("icosphere8_650k", 8)):
        V, F = icosphere(subdivisions)
        mesh = meshdist.Mesh(V, F.astype(np.int32))
        n = mesh.vertex_count
        spread = [(2 * k + 1) * n // 128 for k in range(64)]
        for threads in (1, processors):
            for label, sources in (("range(64)", range(64)), ("C++ sources", spread)):
                seconds = fastest(lambda: mesh.distances(sources, threads=threads), repeat)
                print(f"  {name:16s} threads {threads:2d}  {label:12s} {seconds * 1000:9.1f} ms")


def bench_matrix(repeat):
    V, F = jittered_grid(162)
    samples = np.linspace(0, len(V) - 1, 1000).astype(np.int64)
    threads = len(os.sched_getaffinity(0))
    seconds = fastest(lambda: meshdist.distance_matrix(V, F, samples, threads=threads), repeat)
    print(f"matrix: 1000-by-1000 on the {len(V)}-vertex jittered grid, {threads} threads: "
          f"{seconds * 1000:.1f} ms (fastest of {repeat})")


def _peak_child():
    # In a fresh process: reset the peak, make one call, report the peak above the mesh.
    V, F = icosphere(7)
    mesh = meshdist.Mesh(V, F.astype(np.int32))
    n = mesh.vertex_count
    K, T, threads = 1000, 64, int(sys.argv[-1])
    sources = np.arange(K) * (n // K)
    targets = np.arange(T) * (n // T) + 1
    del V, F
    # Freed blocks go back to the system, so that the call's pages show in the peak.
    import ctypes
    ctypes.CDLL("libc.so.6").malloc_trim(0)

    def status(key):
        with open("/proc/self/status") as f:
            return next(int(line.split()[1]) * 1024 for line in f if line.startswith(key))

    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")  # resets the peak resident size
    base = status("VmRSS:")
    D = mesh.distances(sources, targets=targets, threads=threads)
    peak = status("VmHWM:") - base
    states = min(threads, K) * _meshdist.march_state_bytes(n, True)
    print(f"  threads {threads:2d}: peak {peak / 2**20:7.2f} MiB above the mesh; result {D.nbytes / 2**20:.3f} MiB "
          f"+ {min(threads, K)} working states {states / 2**20:.2f} MiB = {(D.nbytes + states) / 2**20:.2f} MiB; "
          f"a V-by-K map block would be {n * K * 8 / 2**20:.1f} MiB")


def bench_memory():
    print("memory: mesh.distances(1000 sources, targets=64 vertices) on the 160k icosphere")
    for threads in (1, len(os.sched_getaffinity(0))):
        subprocess.run([sys.executable, __file__, "--peak-child", str(threads)], check=True)


if __name__ == "__main__":
    if "--peak-child" in sys.argv:
        _peak_child()
        sys.exit(0)
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--only", choices=["maps", "matrix", "memory"])
    options = parser.parse_args()
    if options.only in (None, "maps"):
        bench_maps(options.repeat)
    if options.only in (None, "matrix"):
        bench_matrix(options.repeat)
    if options.only in (None, "memory"):
        bench_memory()
