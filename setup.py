"""Builds the extension modules through the repository's CMake build.

The cores and the bindings are compiled by CMake with the flag list every
numerical target uses (cmake/numeric_flags.txt) and the portable kernels
chosen at run time; Octave is not needed (BUILD_MEX=OFF). pybind11's CMake
files come from Debian's pybind11-dev.
"""
import os
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        # Every extension comes out of one CMake build; the first call makes them all.
        if getattr(self, "_cmake_done", False):
            return
        package_root = Path(self.get_ext_fullpath(ext.name)).resolve().parent.parent
        build_dir = Path(self.build_temp).resolve() / "cmake"
        build_dir.mkdir(parents=True, exist_ok=True)
        configure = [
            "cmake", "-S", str(ROOT), "-B", str(build_dir),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DBUILD_MEX=OFF", "-DBUILD_TESTING=OFF", "-DBUILD_BENCHMARKS=OFF",
            "-DBUILD_PYTHON=ON",
            "-DPYBIND11_FINDPYTHON=ON",
            f"-DPython_EXECUTABLE={sys.executable}",
            f"-DPYTHON_MODULE_OUTPUT_DIR={package_root}",
        ]
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(min(6, os.cpu_count() or 1))
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build_dir), "-j", jobs, "--target", "_meshdist", "_colslope"],
                       check=True)
        self._cmake_done = True


setup(
    ext_modules=[CMakeExtension("meshdist._meshdist"), CMakeExtension("colslope._colslope")],
    cmdclass={"build_ext": CMakeBuild},
)
