"""Every python block of the README's Python section runs as it stands, from the source tree's root."""
import os
import re

from conftest import SOURCE_DIR


def test_readme_python_snippets_run(monkeypatch):
    text = (SOURCE_DIR / "README.md").read_text()
    blocks = re.findall(r"```python\n(.*?)```", text, re.S)
    assert blocks, "the README has no python block"
    monkeypatch.chdir(SOURCE_DIR)
    for block in blocks:
        exec(compile(block, "README.md", "exec"), {})


def test_example_script_runs(tmp_path, monkeypatch):
    monkeypatch.chdir(SOURCE_DIR)
    script = SOURCE_DIR / "examples" / "python_distances.py"
    namespace = {"__name__": "__main__", "__file__": str(script)}
    monkeypatch.setattr("sys.argv", [str(script), str(tmp_path / "torus.png")])
    exec(compile(script.read_text(), str(script), "exec"), namespace)
    assert (tmp_path / "torus.png").stat().st_size > 10000
