"""meshdist.distributed on a local cluster against one process on all cores.

    python3 benchmarks/python/distributed_benchmark.py [--workers 1 2 3] [--samples 2000]
        [--subdivisions 8] [--layout tasks|team|both] [--tasks 3000]

Run it with the installed package.  The 2000-by-2000 matrix among seeded
random samples of the 655362-vertex icosphere as one call on every
processor (meshdist.distance_matrix, the mesh built in the call), run again
right before each cluster so that both see the same load of a shared
machine, against a local cluster of 1, 2, 3 workers sharing the processors, timed from
distance_matrix(...) to the matrix in hand on a fresh cluster (V and F shipped,
one build per worker) and once more with the meshes built ("warm").
Layouts: "tasks", as many one-thread tasks per worker as it has processors
(the default); "team", one task at a time per worker holding all of its
processors through the worker resource "cores".  Last, the fixed cost of a
task: many one-source blocks on a tiny mesh with as many target columns as
the matrix, so each task does almost nothing but be scheduled and ship its
block back.
"""
import argparse
import os
import sys
import time

import numpy as np

import dask
import distributed
import meshdist
import meshdist.distributed as md

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from python_benchmark import icosphere  # noqa: E402


def cluster(workers, threads, resources=None):
    return distributed.LocalCluster(n_workers=workers, threads_per_worker=threads, processes=True,
                                    host="127.0.0.1", dashboard_address=None, resources=resources)


def idle(client):
    """Waits until the scheduler has forgotten the last job, so the next one recomputes it."""
    while client.run_on_scheduler(lambda dask_scheduler: len(dask_scheduler.tasks)):
        time.sleep(0.05)


def timed(call):
    start = time.perf_counter()
    value = call()
    return time.perf_counter() - start, value


def run_matrix(V, F, samples, workers, cores, layout, expected):
    share = max(1, cores // workers)
    if layout == "tasks":
        local, annotations, chunk = cluster(workers, share), {}, None
    else:
        local = cluster(workers, share, resources={"cores": share})
        annotations, chunk = {"resources": {"cores": share}}, 4 * share
    with local, distributed.Client(local) as client:
        times = []
        for _ in range(2):
            def job():
                with dask.annotate(**annotations):
                    D = md.distance_matrix(V, F, samples, chunk=chunk, client=client)
                # Dask's array optimisation drops the resources annotation.
                return client.compute(D, optimize_graph=not annotations).result(), D.numblocks[0]
            seconds, (result, blocks) = timed(job)
            times.append(seconds)
            idle(client)
            assert np.array_equal(result.view(np.int64), expected.view(np.int64)), "bits differ"
        md.release_meshes(client)
    return times, blocks


def task_cost(workers, cores, tasks, columns):
    V, F = icosphere(1)
    share = max(1, cores // workers)
    targets = np.arange(columns) % len(V)
    with cluster(workers, share) as local, distributed.Client(local) as client:
        D = md.distance_matrix(V, F, np.arange(tasks) % len(V), targets=targets, chunk=1, client=client)
        client.compute(D[:1]).result()  # meshes built, workers warm
        seconds, _ = timed(lambda: client.compute(D).result())
        march, _ = timed(lambda: meshdist.Mesh(V, F).distances(np.arange(tasks) % len(V), targets=targets,
                                                                threads=1))
    slots = workers * share
    return seconds, (seconds * slots - march) / tasks


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--workers", type=int, nargs="+", default=[1, 2, 3])
    parser.add_argument("--samples", type=int, default=2000)
    parser.add_argument("--subdivisions", type=int, default=8)
    parser.add_argument("--layout", choices=["tasks", "team", "both"], default="both")
    parser.add_argument("--tasks", type=int, default=3000)
    args = parser.parse_args()

    cores = len(os.sched_getaffinity(0))
    V, F = icosphere(args.subdivisions)
    samples = np.random.default_rng(20261218).choice(len(V), args.samples, replace=False)
    print(f"icosphere of {len(V)} vertices, {len(samples)} samples, {cores} processors; load {os.getloadavg()}",
          flush=True)
    expected = meshdist.distance_matrix(V, F, samples)
    layouts = ["tasks", "team"] if args.layout == "both" else [args.layout]
    for layout in layouts:
        for workers in args.workers:
            # The one-process call just before, so both see the same load of a shared machine.
            single, _ = timed(lambda: meshdist.distance_matrix(V, F, samples))
            (cold, warm), blocks = run_matrix(V, F, samples, workers, cores, layout, expected)
            print(f"{layout:5} {workers} worker(s) x {cores // workers} processors, {blocks} blocks: "
                  f"one process {single:.2f} s; cluster {cold:.2f} s fresh ({100 * (cold / single - 1):+.1f}%), "
                  f"{warm:.2f} s warm ({100 * (warm / single - 1):+.1f}%); load {os.getloadavg()[0]:.1f}",
                  flush=True)

    seconds, cost = task_cost(2, cores, args.tasks, args.samples)
    print(f"fixed cost per task ({args.tasks} one-source blocks of {args.samples} columns, 2 workers): "
          f"{1000 * cost:.2f} ms of a processor per task ({seconds:.2f} s in all)")


if __name__ == "__main__":
    main()
