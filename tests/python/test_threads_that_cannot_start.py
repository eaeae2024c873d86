"""A team the OpenMP runtime cannot start gives MemoryError, never the end of the interpreter.

The runtime ends the process when it cannot create a thread; the cores check
first with threads of their own. Whether a given stack size can be had depends
on the system (overcommit, limits), so each case asserts only that the
interpreter survives, and that a refused team comes back as MemoryError with
the module's text while the mesh goes on working.
"""
import os
import subprocess
import sys

import pytest

SCRIPT = r"""
import numpy as np, meshdist, colslope
V = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0.0]]); F = np.array([[0, 1, 2]])
mesh = meshdist.Mesh(V, F)
for call in (lambda: mesh.distances([0, 1], threads=2),
             lambda: colslope.colslope(np.ones((1, 1)), np.ones((1, 1)), np.zeros((1, 1)), threads=2)):
    try:
        call()
        print("ran")
    except MemoryError as e:
        assert "could not be started (see OMP_STACKSIZE and ulimit -v)" in str(e), e
        print("refused")
assert mesh.distances(1).tolist() == [1.0, 0.0, 1.4142135623730951]
print("survived")
"""


@pytest.mark.parametrize("stack", ["16K", "64K", "100G", "200000G"])
def test_interpreter_survives_stack_sizes(stack):
    env = dict(os.environ, OMP_STACKSIZE=stack)
    done = subprocess.run([sys.executable, "-c", SCRIPT], env=env, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout.splitlines()[-1] == "survived"
    assert "libgomp" not in done.stderr


def test_a_stack_larger_than_the_address_space_is_refused():
    env = dict(os.environ, OMP_STACKSIZE="200000G")
    done = subprocess.run([sys.executable, "-c", SCRIPT], env=env, capture_output=True, text=True, timeout=120)
    assert done.stdout.splitlines()[:2] == ["refused", "refused"], done.stdout + done.stderr
