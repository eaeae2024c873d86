"""The installed package: every module of the source tree is in it, every public name documented."""
import inspect
from pathlib import Path

import colslope
import meshdist
from conftest import SOURCE_DIR


def test_every_source_module_is_installed():
    for package in (meshdist, colslope):
        installed = Path(package.__file__).parent
        source = SOURCE_DIR / "python" / package.__name__
        assert installed.resolve() != source.resolve(), "the tests must run against the installed package"
        for module in source.rglob("*.py"):
            assert (installed / module.relative_to(source)).exists(), f"{module} is missing from the package"
        assert list(installed.glob(f"_{package.__name__}*.so")), "the extension module is missing"


def test_every_public_name_has_a_docstring_and_hints():
    for package in (meshdist, colslope):
        assert package.__doc__
        for name in package.__all__:
            thing = getattr(package, name)
            if callable(thing):
                assert inspect.getdoc(thing), name
    for name, member in inspect.getmembers(meshdist.Mesh):
        if not name.startswith("_"):
            assert inspect.getdoc(member), name
    assert "shape (K, n)" in meshdist.Mesh.distances.__doc__ and "Example" in meshdist.Mesh.__doc__
    assert inspect.signature(meshdist.Mesh.distances).return_annotation is not inspect.Signature.empty


def test_docstring_examples_run():
    import doctest
    import importlib
    for name in ("meshdist", "meshdist._mesh", "meshdist._helpers", "meshdist._readers", "meshdist._plot", "colslope"):
        result = doctest.testmod(importlib.import_module(name), optionflags=doctest.ELLIPSIS)
        assert result.failed == 0, name
