"""read_mesh: the host readers' arrays for every format, ValueError naming file and place."""
import struct

import numpy as np
import pytest

import meshdist
from conftest import SOURCE_DIR, read_doubles

# One quad, one triangle and a comment; numbers that float32 cannot hold exactly.
OFF = b"OFF\n# made by hand\n5 2 0\n0 0 0\n1.1 0 0\n1.1 1.3 0\n0 1.3 0.7\n0.1 0.2 0.30000000000000004\n4 0 1 2 3\n3 1 4 2 255 0 0\n"
OBJ = (b"# quad and negatives\nv 0 0 0\nv 1.1 0 0\nv 1.1 1.3 0\nvn 0 0 1\nv 0 1.3 0.7\n"
       b"f 1/1/1 2//1 3 4\nv 0.1 0.2 0.30000000000000004\nf -4 -1 -3\n")
PLY_ASCII = (b"ply\nformat ascii 1.0\nelement vertex 5\nproperty float x\nproperty float y\nproperty float z\n"
             b"property uchar red\nelement face 2\nproperty list uchar int vertex_indices\nend_header\n"
             b"0 0 0 1\n1.1 0 0 2\n1.1 1.3 0 3\n0 1.3 0.7 4\n0.1 0.2 0.30000000000000004 5\n4 0 1 2 3\n3 1 4 2\n")
STL_ASCII = (b"solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1.1 0 0\nvertex 1.1 1.3 0\nendloop\nendfacet\n"
             b"facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1.1 1.3 0\nvertex -0 1.3 0.7\nendloop\nendfacet\n"
             b"facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 0 0 0\nvertex 1.1 1.3 0\nendloop\nendfacet\nendsolid t\n")

EXPECTED_V = np.array([[0, 0, 0], [1.1, 0, 0], [1.1, 1.3, 0], [0, 1.3, 0.7], [0.1, 0.2, 0.30000000000000004]])
EXPECTED_F = np.array([[0, 1, 2], [0, 2, 3], [1, 4, 2]])


def _binary_ply(order):
    mark = "<" if order == "little" else ">"
    head = (f"ply\nformat binary_{order}_endian 1.0\nelement vertex 5\nproperty double x\nproperty float y\n"
            "property double z\nelement face 2\nproperty list uchar int vertex_indices\nend_header\n").encode()
    body = b"".join(struct.pack(mark + "dfd", *v) for v in EXPECTED_V)
    body += struct.pack(mark + "B4i", 4, 0, 1, 2, 3) + struct.pack(mark + "B3i", 3, 1, 4, 2)
    return head + body


def _binary_stl():
    facets = [[(0, 0, 0), (1.1, 0, 0), (1.1, 1.3, 0)], [(0, 0, 0), (1.1, 1.3, 0), (0, 1.3, 0.7)],
              [(0, 0, 0), (0, 0, 0), (1, 1, 1)]]
    body = b"".join(struct.pack("<12fH", 0, 0, 1, *[c for p in f for c in p], 0) for f in facets)
    return b"\0" * 80 + struct.pack("<I", len(facets)) + body


FILES = {"quad.off": OFF, "quad.obj": OBJ, "ascii.ply": PLY_ASCII, "little.ply": _binary_ply("little"),
         "big.ply": _binary_ply("big"), "ascii.stl": STL_ASCII, "binary.stl": _binary_stl()}


@pytest.fixture
def files(tmp_path):
    for name, data in FILES.items():
        (tmp_path / name).write_bytes(data)
    return tmp_path


@pytest.mark.parametrize("name", ["quad.off", "quad.obj", "ascii.ply"])
def test_text_formats_give_doubles_and_fans(files, name):
    V, F = meshdist.read_mesh(files / name)
    assert V.dtype == np.float64 and np.array_equal(V, EXPECTED_V) and np.array_equal(F, EXPECTED_F)


def test_binary_and_stl_formats(files):
    for name in ("little.ply", "big.ply"):
        V, F = meshdist.read_mesh(files / name)
        assert np.array_equal(V[:, 1], EXPECTED_V[:, 1].astype(np.float32)) and np.array_equal(V[:, 0], EXPECTED_V[:, 0])
        assert np.array_equal(F, EXPECTED_F)
    V, F = meshdist.read_mesh(files / "ascii.stl")
    assert np.array_equal(V, EXPECTED_V[:4]) and np.array_equal(F, [[0, 1, 2], [0, 2, 3]])  # welded, collapsed facet dropped
    assert np.signbit(V[3, 0]) is np.False_ or V[3, 0] == 0
    V, F = meshdist.read_mesh(files / "binary.stl")
    assert np.array_equal(V[:4], EXPECTED_V[:4].astype(np.float32)) and np.array_equal(F, [[0, 1, 2], [0, 2, 3]])


BAD = [
    ("a.off", b"OFF\n3 1\n0 0 0\n1 0 0\n", r"a\.off: the header announces 3 vertices and 1 faces, but only 2 lines follow it"),
    ("b.off", b"OFF\n3 1\n0 0 0\n1 x 0\n0 1 0\n3 0 1 2\n", r"b\.off:4: expected the three coordinates of vertex 2"),
    ("c.off", b"OFF\n3 1\n0 0 0\n1 0 0\n0 1 0\n3 0 1 3\n", r"c\.off:6: vertex index 3 is not one of 0 \.\.\. 2"),
    ("d.off", b"MESH\n", r'd\.off:1: expected the header OFF .*found "MESH"'),
    ("e.obj", b"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", r"e\.obj:4: vertex number 4 names no vertex \(the file has 3\)"),
    ("f.obj", b"v 0 0 0\nf 1 2\n", r"f\.obj:2: expected \"f\" and at least three vertex numbers"),
    ("g.obj", b"# nothing\n", r"g\.obj: the file is empty"),
    ("h.ply", b"ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nend_header\n0\n", r'h\.ply:3: the vertex element has no scalar property "y"'),
    ("i.ply", _binary_ply("little")[:-5], r"i\.ply: byte \d+: the file ends inside item 2 of the face element"),
    ("j.ply", b"ply\nformat ascii 1.0\n", r'j\.ply: the header has no line "end_header"'),
    ("k.stl", b"\0" * 84 + b"\1", r"k\.stl: byte 80: not ASCII STL, and as binary STL 0 triangles need 84 bytes, the file has 85"),
    ("l.stl", b"solid\nvertex 0 0 0\nvertex 1 0\nvertex 0 0 1\n", r"l\.stl:3: expected \"vertex x y z\""),
    ("m.xyz", b"", r'unknown mesh format "\.xyz"'),
    ("missing.off", None, r"cannot open .*missing\.off"),
]


@pytest.mark.parametrize("name, data, text", BAD)
def test_unreadable_files_raise_value_error_naming_file_and_place(tmp_path, name, data, text):
    if data is not None:
        (tmp_path / name).write_bytes(data)
    with pytest.raises(ValueError, match=text):
        meshdist.read_mesh(tmp_path / name)


def test_readers_equal_the_host_readers(octave, tmp_path, files):
    names = sorted(FILES) + ["bumpy_torus.off"]
    (tmp_path / "bumpy_torus.off").write_bytes((SOURCE_DIR / "examples" / "data" / "bumpy_torus.off").read_bytes())
    script = "".join(f"""
      [F, x, y, z] = meshdist_read_mesh('{name}');
      fid = fopen('{name}.V', 'w'); fwrite(fid, [x y z], 'double'); fclose(fid);
      fid = fopen('{name}.F', 'w'); fwrite(fid, F - 1, 'double'); fclose(fid);""" for name in names)
    octave.run(script, tmp_path)
    for name in names:
        V, F = meshdist.read_mesh(tmp_path / name)
        assert np.array_equal(V, read_doubles(tmp_path / f"{name}.V", (-1, 3))), name
        assert np.array_equal(F, read_doubles(tmp_path / f"{name}.F", (-1, 3))), name
