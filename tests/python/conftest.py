"""Shared fixtures: small meshes, and Octave with the built modules when it is there.

The tests run against the installed package (scripts/check_python_package.sh
installs the wheel into a fresh venv); MESHDIST_MEX_DIR and MESHDIST_SOURCE_DIR
name the built Octave modules and the source tree for the comparisons.
"""
import os
import shutil
import subprocess
from pathlib import Path

import numpy as np
import pytest

SOURCE_DIR = Path(os.environ.get("MESHDIST_SOURCE_DIR", Path(__file__).resolve().parents[2]))
MEX_DIR = os.environ.get("MESHDIST_MEX_DIR", str(SOURCE_DIR / "build" / "mex"))


def grid_mesh(rows=6, columns=7, jitter=0.0, seed=1):
    """A bumpy, jittered grid of rows*columns vertices: unequal edges, obtuse angles."""
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:rows, 0:columns].astype(float)
    x += jitter * rng.uniform(-1, 1, x.shape)
    y += jitter * rng.uniform(-1, 1, y.shape)
    z = 0.3 * np.sin(x) * np.cos(y)
    V = np.column_stack([x.ravel(), y.ravel(), z.ravel()])
    faces = []
    for r in range(rows - 1):
        for c in range(columns - 1):
            a = r * columns + c
            faces += [[a, a + 1, a + columns], [a + 1, a + columns + 1, a + columns]]
    return V, np.array(faces)


def two_pieces():
    """Two triangles that share no vertex: maps from one never reach the other."""
    V = np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [5, 0, 0], [6, 0, 0], [5, 1, 0]], float)
    return V, np.array([[0, 1, 2], [3, 4, 5]])


@pytest.fixture
def grid():
    return grid_mesh(jitter=0.3)


class Octave:
    """octave-cli with the built modules and the host helpers on the path."""

    def __init__(self, executable):
        self.executable = executable

    def run(self, code, cwd):
        command = [self.executable, "--no-gui", "--norc", "--no-history", "--path", MEX_DIR,
                   "--path", str(SOURCE_DIR / "meshdist" / "host"), "--eval", code]
        done = subprocess.run(command, cwd=cwd, capture_output=True, text=True,
                              env=dict(os.environ, OCTAVE_HISTFILE="/dev/null"), timeout=300)
        assert done.returncode == 0, done.stdout + done.stderr


@pytest.fixture(scope="session")
def octave():
    executable = shutil.which("octave-cli")
    if executable is None:
        pytest.skip("octave-cli is not installed: no comparison with the host modules")
    if not (Path(MEX_DIR) / "meshdist.mex").exists():
        pytest.skip(f"the Octave modules are not built in {MEX_DIR}")
    return Octave(executable)


def write_doubles(path, array):
    np.asarray(array, dtype="<f8").ravel(order="F").tofile(path)


def read_doubles(path, shape):
    return np.fromfile(path, dtype="<f8").reshape(shape, order="F")
