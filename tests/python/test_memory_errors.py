"""Allocation failures raise MemoryError, leave the mesh usable and the interpreter alive."""
import os
import subprocess
import sys
import textwrap

SCRIPT = textwrap.dedent("""
    import resource
    import numpy as np
    import meshdist
    from conftest import grid_mesh

    V, F = grid_mesh(300, 300)
    mesh = meshdist.Mesh(V, F)
    expected = mesh.distances(5, targets=[0, 1])

    def address_space():
        with open("/proc/self/status") as f:
            return next(int(line.split()[1]) * 1024 for line in f if line.startswith("VmSize:"))

    def fails(call):
        limit = address_space() + (1 << 20)
        resource.setrlimit(resource.RLIMIT_AS, (limit, resource.RLIM_INFINITY))
        try:
            call()
        except MemoryError as error:
            return str(error)
        finally:
            resource.setrlimit(resource.RLIMIT_AS, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))
        return "no error"

    # The working state of one march (28 bytes a vertex) does not fit.
    print(fails(lambda: mesh.distances(5, targets=[0, 1], threads=1)))
    # Nor do the mesh's own arrays (in the core), nor the checks' temporaries (in numpy).
    faces = F.astype(np.int32)
    print(fails(lambda: meshdist._meshdist.MeshHandle(V, faces)))
    print(fails(lambda: meshdist.Mesh(V, F)))
    assert np.array_equal(mesh.distances(5, targets=[0, 1], threads=1), expected)
    print("alive")
""")


def test_out_of_memory_is_a_memory_error(tmp_path):
    from conftest import SOURCE_DIR
    # A fixed mmap threshold: every large block is new address space, never a reused free one.
    environment = dict(os.environ, MALLOC_MMAP_THRESHOLD_="65536")
    done = subprocess.run([sys.executable, "-c", SCRIPT], capture_output=True, text=True, timeout=120,
                          cwd=SOURCE_DIR / "tests" / "python", env=environment)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "Out of memory for the working state of a march"
    assert lines[1].startswith("Out of memory for")
    assert lines[2] != "no error"
    assert lines[3] == "alive"
