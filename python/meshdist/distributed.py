"""Distance matrices and mesh collections on a Dask cluster.

``distance_matrix`` returns a lazy ``dask.array`` with one block per chunk of
sources; ``map_meshes`` samples and measures every mesh of a collection and
writes one ``.npz`` per mesh.  Both run on Dask's own scheduler, workers,
retries and progress.

The mesh arrays enter the graph once, as one key every block depends on; each
worker builds the mesh from them once and keeps it in a cache of its own
(``mesh_cache_info``, ``release_meshes``).  The built mesh never leaves the
process that built it: a worker that dies takes its copy along, and the
scheduler recomputes the key of the arrays elsewhere if it was the only holder.

Threads: a block marches on one thread (a worker runs one block per worker
thread), or on the ``cores`` resource its task holds (a worker started with
``--resources cores=n`` runs one such task at a time on n threads), so a
worker never runs more threads than it was given.
"""

from __future__ import annotations

import collections
import dataclasses
import gc
import hashlib
import math
import os
import threading
from typing import Dict, Iterable, List, Optional, Sequence

import numpy as np

try:
    import dask
    import dask.array as da
    import distributed
    from dask.base import tokenize
    from dask.highlevelgraph import HighLevelGraph
except ImportError as error:  # pragma: no cover - depends on the machine
    raise ImportError(
        "meshdist.distributed needs dask and distributed "
        "(Debian: python3-dask python3-distributed)") from error

import meshdist

__all__ = [
    "distance_matrix",
    "map_meshes",
    "MapSummary",
    "connect",
    "mesh_cache_info",
    "release_meshes",
]

# Blocks per worker thread that the default chunk aims at: enough that the
# last blocks of a job keep every core busy, few enough that the fixed cost
# of a task stays small against its marches.
_BLOCKS_PER_SLOT = 16
_MAX_DEFAULT_CHUNK = 64

# Bytes per vertex of a built mesh where the mesh does not say (the upper end
# of what the core reports for real meshes).
_MESH_BYTES_PER_VERTEX = 510


# ---------------------------------------------------------------- arguments

def _vertex_numbers(values, name: str, vertex_count: int) -> np.ndarray:
    """1-D array of 0-based vertex numbers, checked against the mesh."""
    array = np.asarray(values)
    if array.ndim != 1:
        raise ValueError(f"{name} must be a 1-D array of vertex numbers, not of shape {array.shape}")
    if array.size and array.dtype.kind not in "iu":
        raise TypeError(f"{name} must be integers (0-based vertex numbers), not {array.dtype}")
    array = array.astype(np.int64, copy=False)
    bad = np.flatnonzero((array < 0) | (array >= vertex_count))
    if bad.size:
        i = int(bad[0])
        raise ValueError(f"{name}[{i}] = {int(array[i])} names no vertex (0 ... {vertex_count - 1})")
    return array


def _slot_count(client) -> int:
    """Worker threads of the cluster, or this machine's processors."""
    if client is not None:
        threads = sum(client.nthreads().values())
        if threads > 0:
            return threads
    return len(os.sched_getaffinity(0))


def _default_chunk(source_count: int, slots: int) -> int:
    return max(1, min(_MAX_DEFAULT_CHUNK, math.ceil(source_count / (_BLOCKS_PER_SLOT * slots))))


def _resolve_client(client):
    if client is None:
        try:
            return distributed.default_client()
        except ValueError:
            return None
    if isinstance(client, str):
        raise TypeError("client must be a distributed.Client; use meshdist.distributed.connect(address) for an address")
    return client


def connect(address: str, timeout: float = 10.0) -> "distributed.Client":
    """Client of the scheduler at ``address`` (e.g. "tcp://host:8786").

    Raises ConnectionError naming the address when no scheduler answers
    within ``timeout`` seconds.  Close the client when done (``with``).
    """
    try:
        return distributed.Client(address, timeout=timeout, set_as_default=False)
    except (OSError, TimeoutError) as error:
        raise ConnectionError(
            f"no Dask scheduler answered at {address} within {timeout:g} s: {error}") from None


# ---------------------------------------------------------- worker threads

def _worker():
    try:
        return distributed.get_worker()
    except ValueError:
        return None


def _task_threads(threads: Optional[int]) -> int:
    """Threads one task marches on: the ``cores`` resource it holds, else one.

    A worker knows neither how many other workers share its machine nor what
    else runs there, so only a task that claimed cores through the scheduler
    gets a team; everything else runs one march at a time per worker thread.
    """
    if threads is not None:
        return threads
    worker = _worker()
    if worker is None:
        return 1
    key = getattr(distributed.worker.thread_state, "key", None)
    task = worker.state.tasks.get(key) if key is not None else None
    cores = (task.resource_restrictions or {}).get("cores") if task is not None else None
    return max(1, int(cores)) if cores else 1


# -------------------------------------------------------- worker-side cache

@dataclasses.dataclass(frozen=True, eq=False)
class _MeshArrays:
    """The value of the one key every block of a matrix depends on: a datum
    of the graph, not a task, so Dask ships its arrays as buffers and the
    scheduler can still hand it to a new worker when its holder dies."""
    token: str
    V: np.ndarray
    F: np.ndarray

    def __repr__(self) -> str:  # keeps the arrays out of Dask's logs
        return f"_MeshArrays({self.token}, {len(self.V)} vertices, {len(self.F)} faces)"


def _mesh_bytes(mesh, vertex_count: int) -> int:
    for name in ("memory_bytes", "nbytes"):
        value = getattr(mesh, name, None)
        if isinstance(value, (int, np.integer)):
            return int(value)
    return _MESH_BYTES_PER_VERTEX * vertex_count


def _where() -> str:
    worker = _worker()
    return f"worker {worker.address}" if worker is not None else f"process {os.getpid()}"


def _cache_limit() -> int:
    """Bytes of built meshes a process keeps: dask config
    ``meshdist.mesh-cache-bytes``, else half the worker's memory limit, else
    half the machine's memory."""
    limit = dask.config.get("meshdist.mesh-cache-bytes", None)
    if limit is not None:
        return int(dask.utils.parse_bytes(limit) if isinstance(limit, str) else limit)
    worker = _worker()
    manager = getattr(worker, "memory_manager", None)
    memory = getattr(manager, "memory_limit", None)
    if not memory:
        import psutil
        memory = psutil.virtual_memory().total
    return int(memory) // 2


class _MeshCache:
    """Built meshes of this process by token, least recently used dropped
    first once the bytes exceed the limit (the newest always stays)."""

    def __init__(self):
        self._lock = threading.Lock()
        self._meshes: "collections.OrderedDict[str, tuple]" = collections.OrderedDict()
        self._building: Dict[str, threading.Lock] = {}
        self.builds: "collections.Counter[str]" = collections.Counter()

    def _lookup(self, token):
        entry = self._meshes.get(token)
        if entry is not None:
            self._meshes.move_to_end(token)
            return entry[0]
        return None

    def get(self, arrays: _MeshArrays):
        with self._lock:
            mesh = self._lookup(arrays.token)
            if mesh is not None:
                return mesh
            building = self._building.setdefault(arrays.token, threading.Lock())
        # One build per token: the other tasks of this worker wait for it.
        with building:
            with self._lock:
                mesh = self._lookup(arrays.token)
                if mesh is not None:
                    return mesh
            mesh = _build_mesh(arrays)
            size = _mesh_bytes(mesh, len(arrays.V))
            limit = _cache_limit()
            with self._lock:
                self.builds[arrays.token] += 1
                self._meshes[arrays.token] = (mesh, size)
                self._building.pop(arrays.token, None)
                while len(self._meshes) > 1 and self.held_bytes() > limit:
                    self._meshes.popitem(last=False)
            return mesh

    def held_bytes(self) -> int:
        return sum(size for _, size in self._meshes.values())

    def info(self) -> dict:
        with self._lock:
            return {"meshes": len(self._meshes), "bytes": self.held_bytes(),
                    "builds": dict(self.builds)}

    def release(self) -> int:
        with self._lock:
            freed = self.held_bytes()
            self._meshes.clear()
        gc.collect()
        _return_free_memory()
        return freed


def _build_mesh(arrays: _MeshArrays):
    try:
        return meshdist.Mesh(arrays.V, arrays.F)
    except (ValueError, TypeError, MemoryError) as error:
        # The same kind of error as on one machine, saying where it happened.
        raise type(error)(f"{error} (building the mesh on {_where()})") from None


def _return_free_memory() -> None:
    """Hands freed heap pages back to the system so a worker's size drops."""
    try:
        import ctypes
        ctypes.CDLL("libc.so.6").malloc_trim(0)
    except (OSError, AttributeError):
        pass


_CACHE = _MeshCache()


def _local_cache_info() -> dict:
    import psutil
    info = _CACHE.info()
    info["rss"] = psutil.Process().memory_info().rss
    return info


def _local_release() -> int:
    return _CACHE.release()


def mesh_cache_info(client=None) -> dict:
    """Per worker address: meshes held, their bytes, builds per mesh token and
    the worker's resident size.  Without a client, this process only."""
    client = _resolve_client(client)
    if client is None:
        return {"local": _local_cache_info()}
    return client.run(_local_cache_info)


def release_meshes(client=None) -> dict:
    """Drops every built mesh on every worker (call at the end of a job).
    Returns the bytes each worker freed."""
    client = _resolve_client(client)
    if client is None:
        return {"local": _local_release()}
    return client.run(_local_release)


# ---------------------------------------------------------- distance matrix

def _distance_block(arrays: _MeshArrays, sources: np.ndarray, targets: np.ndarray,
                    threads: Optional[int]) -> np.ndarray:
    mesh = _CACHE.get(arrays)
    return mesh.distances(sources, targets=targets, threads=_task_threads(threads))


def distance_matrix(V, F, samples, targets=None, chunk: Optional[int] = None,
                    client=None, threads: Optional[int] = None) -> "da.Array":
    """Lazy distance matrix among mesh vertices, one block per chunk of sources.

    Row k is the map from ``samples[k]`` restricted to ``targets`` (default:
    the samples themselves), so the shape is (len(samples), len(targets)),
    the orientation of ``meshdist.distance_matrix`` and
    ``Mesh.distances(samples, targets=targets)``; every block equals the same
    rows of that call bit for bit.

    V (n-by-3) and F (m-by-3, 0-based) enter the graph once as one key; each
    worker builds the mesh once (see ``release_meshes``).  ``chunk`` is the
    number of sources per block; by default about 16 blocks per worker
    thread of ``client`` (default: the current client, else this machine's
    processors), at most 64 rows.  ``threads`` fixes the threads per block;
    by default one, or the ``cores`` resource the task holds (make the graph
    under ``dask.annotate(resources={"cores": n})`` and compute it with
    ``optimize_graph=False``, which keeps the annotation).  Nothing runs
    until the result is computed, wherever it is computed
    (``client.compute(D.min(axis=0))``, ``D.to_zarr(path)``, or
    ``D.compute()`` with a default client); a bad mesh is reported then.

    Example::

        with distributed.Client(cluster) as client:
            D = distance_matrix(V, F, samples)
            nearest = D.min(axis=0).compute()
    """
    V = np.asarray(V)
    F = np.asarray(F)
    if V.ndim != 2 or V.shape[1] != 3:
        raise ValueError(f"V must be an n-by-3 array of coordinates, not of shape {V.shape}")
    vertex_count = V.shape[0]
    samples = _vertex_numbers(samples, "samples", vertex_count)
    targets = samples if targets is None else _vertex_numbers(targets, "targets", vertex_count)
    if chunk is None:
        chunk = _default_chunk(len(samples), _slot_count(_resolve_client(client)))
    if not isinstance(chunk, (int, np.integer)) or chunk < 1:
        raise ValueError(f"chunk must be a whole number of at least 1, not {chunk!r}")
    if threads is not None and (not isinstance(threads, (int, np.integer)) or threads < 1):
        raise ValueError(f"threads must be a whole number of at least 1 or None, not {threads!r}")

    token = tokenize(V, F)
    mesh_key = "meshdist-mesh-" + token
    name = "meshdist-distances-" + tokenize(token, samples, targets, chunk, threads)
    targets_key = "meshdist-targets-" + tokenize(targets)
    graph = {mesh_key: _MeshArrays(token, V, F), targets_key: targets}
    rows = []
    for block, start in enumerate(range(0, len(samples), chunk)):
        sources = samples[start:start + chunk]
        rows.append(len(sources))
        graph[(name, block, 0)] = (_distance_block, mesh_key, sources, targets_key, threads)
    chunks = (tuple(rows) or (0,), (len(targets),))
    if not rows:
        graph[(name, 0, 0)] = np.empty((0, len(targets)))
    layers = HighLevelGraph.from_collections(name, graph, dependencies=())
    return da.Array(layers, name, chunks=chunks, dtype=np.float64, meta=np.empty((0, 0)))


# --------------------------------------------------------------- collections

@dataclasses.dataclass
class MapSummary:
    """What ``map_meshes`` did: results written now, results already up to
    date, and the meshes that failed (path: reason); ``results`` maps every
    path that has a result to its file."""
    written: List[str] = dataclasses.field(default_factory=list)
    skipped: List[str] = dataclasses.field(default_factory=list)
    failed: Dict[str, str] = dataclasses.field(default_factory=dict)
    results: Dict[str, str] = dataclasses.field(default_factory=dict)


def result_path(path: str, out_dir: str) -> str:
    """The result file of a mesh: its base name and a hash of its absolute
    path, so files of one name in different folders never share one."""
    source = os.path.abspath(path)
    digest = hashlib.sha256(source.encode("utf-8", "surrogateescape")).hexdigest()[:16]
    stem = os.path.splitext(os.path.basename(source))[0]
    return os.path.join(out_dir, f"{stem}-{digest}.npz")


def _source_stamp(path: str):
    status = os.stat(path)
    return status.st_size, status.st_mtime_ns


def _is_current(result: str, source: str, k: int) -> bool:
    try:
        size, mtime = _source_stamp(source)
        with np.load(result, allow_pickle=False) as stored:
            return (str(stored["source_path"]) == source and int(stored["source_size"]) == size
                    and int(stored["source_mtime_ns"]) == mtime and int(stored["k"]) == k
                    and stored["matrix"].shape == (k, k))
    except (OSError, ValueError, KeyError):
        return False


def _write_atomically(result: str, **arrays) -> None:
    temporary = f"{result}.{os.getpid()}-{threading.get_ident()}.tmp"
    try:
        with open(temporary, "wb") as stream:
            np.savez(stream, **arrays)
            stream.flush()
            os.fsync(stream.fileno())
        os.replace(temporary, result)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise


def _map_one(source: str, k: int, result: str, threads: Optional[int]) -> dict:
    """Samples and matrix of one mesh, written to ``result``; a mesh that
    cannot be read or measured comes back as an error, never raised, so the
    rest of the collection goes on."""
    try:
        # The stamp before reading: a file changed meanwhile is redone next time.
        size, mtime = _source_stamp(source)
        V, F = meshdist.read_mesh(source)
        # One map at a time: the calling thread, no team.
        samples = np.asarray(meshdist.farthest_point_samples(V, F, k, threads=1))
        with meshdist.Mesh(V, F) as mesh:
            matrix = mesh.distances(samples, targets=samples, threads=_task_threads(threads))
        _write_atomically(result, samples=samples, matrix=matrix, source_path=np.array(source),
                          source_size=np.int64(size), source_mtime_ns=np.int64(mtime),
                          k=np.int64(k))
        return {"path": source, "result": result}
    except Exception as error:  # reported by name in the summary
        return {"path": source, "error": f"{type(error).__name__}: {error}"}


def _remove_leftovers(result: str) -> None:
    """Temporary files of a writer that was stopped before its rename."""
    folder, name = os.path.split(result)
    for entry in os.listdir(folder):
        if entry.startswith(name + ".") and entry.endswith(".tmp"):
            try:
                os.unlink(os.path.join(folder, entry))
            except OSError:
                pass


def map_meshes(paths: Iterable[str], k: int, out_dir: str, client=None,
               threads: Optional[int] = None, progress: bool = False) -> MapSummary:
    """For every mesh file, ``k`` farthest-point samples and their k-by-k
    distance matrix, one ``.npz`` per mesh in ``out_dir`` (see
    ``result_path``) holding ``samples``, ``matrix``, ``source_path``,
    ``source_size``, ``source_mtime_ns`` and ``k``, each written as soon as
    it is done (to a temporary name, then renamed).

    A mesh whose result is there and matches its source's size, modification
    time and ``k`` is skipped, so a stopped job started again does only what
    is left.  A file that cannot be read is named in ``summary.failed``; the
    rest goes on.  Workers read the meshes and write the results themselves:
    on a cluster, ``paths`` and ``out_dir`` must name the same files on
    every worker (a shared file system).  Without a client (and no default
    one) the meshes are done here, one after another, on all cores.
    ``progress=True`` shows Dask's progress bar while the job runs.
    """
    if not isinstance(k, (int, np.integer)) or k < 1:
        raise ValueError(f"k must be a whole number of at least 1, not {k!r}")
    k = int(k)
    os.makedirs(out_dir, exist_ok=True)
    out_dir = os.path.abspath(out_dir)
    summary = MapSummary()
    todo = []
    for source in dict.fromkeys(os.path.abspath(p) for p in paths):
        result = result_path(source, out_dir)
        if _is_current(result, source, k):
            summary.skipped.append(source)
            summary.results[source] = result
        else:
            _remove_leftovers(result)
            todo.append((source, result))

    client = _resolve_client(client)
    if client is None:
        here = len(os.sched_getaffinity(0)) if threads is None else threads
        outcomes = (_map_one(source, k, result, here) for source, result in todo)
        for outcome in outcomes:
            _record(summary, outcome)
        return summary

    futures = {}
    for source, result in todo:
        key = "meshdist-map-" + tokenize(source, _safe_stamp(source), k, threads)
        futures[client.submit(_map_one, source, k, result, threads, key=key, pure=False)] = source
    if progress and futures:
        distributed.progress(list(futures))
    for future in distributed.as_completed(list(futures)):
        try:
            _record(summary, future.result())
        except Exception as error:  # e.g. KilledWorker: the mesh ended its workers
            summary.failed[futures[future]] = f"{type(error).__name__}: {error}"
    for name in ("written", "skipped"):
        getattr(summary, name).sort()
    return summary


def _safe_stamp(source: str):
    try:
        return _source_stamp(source)
    except OSError:
        return None


def _record(summary: MapSummary, outcome: dict) -> None:
    if "error" in outcome:
        summary.failed[outcome["path"]] = outcome["error"]
    else:
        summary.written.append(outcome["path"])
        summary.results[outcome["path"]] = outcome["result"]
