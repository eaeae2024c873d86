"""Mesh files in, (V, F) out: OFF, OBJ, PLY (ASCII and binary) and STL (ASCII and binary).

Each reader follows its Octave twin (meshdist/host/meshdist_read_*.m) rule
for rule, so V is the same float64 array bit for bit and F the same faces
(0-based here): text numbers are read as doubles, binary floats widened
exactly, polygons cut into fans around their first corner, STL corners
welded by first appearance and facets that collapse to two corners dropped.
A file that cannot be read raises ValueError naming the file and the line
(text) or the byte offset (binary). meshio is not used: it reads ASCII PLY
floats as float32, keeps collapsed STL facets, misreads OBJ and ends the
interpreter on a file it cannot read.
"""
from __future__ import annotations

import os
import re
import struct
from typing import List, Optional, Tuple

import numpy as np

_SPACE = b" \t\n\v\f\r"


class _File:
    """The file's name and bytes, and errors that name the file and a place in it."""

    def __init__(self, path):
        self.name = os.fsdecode(path)
        try:
            with open(path, "rb") as stream:
                self.bytes = stream.read()
        except OSError as error:
            raise ValueError(f"read_mesh: cannot open {self.name}: {error.strerror}") from None

    def error(self, line: int, text: str) -> ValueError:
        place = f"{self.name}:{line}" if line > 0 else self.name
        return ValueError(f"read_mesh: {place}: {text}")

    def byte_error(self, offset: int, text: str) -> ValueError:
        return ValueError(f"read_mesh: {self.name}: byte {offset}: {text}")


def _numbers(tokens) -> Optional[List[float]]:
    """The tokens as numbers, or None if one is not a number (as sscanf's %f reads them)."""
    out = []
    for token in tokens:
        if b"_" in token:  # Python's digit separators are no number to the host
            return None
        try:
            out.append(float(token))
        except ValueError:
            return None
    return out


def _lines(data: bytes, comments: bool = True) -> List[Tuple[int, List[bytes]]]:
    """(1-based line number, tokens) of every line holding a token."""
    text = data.replace(b"\r\n", b"\n").replace(b"\r", b"\n")
    out = []
    for number, line in enumerate(text.split(b"\n"), start=1):
        if comments:
            line = line.split(b"#", 1)[0]
        tokens = line.split()
        if tokens:
            out.append((number, tokens))
    return out


def _fans(corners: List[List[int]]) -> np.ndarray:
    """Triangles of polygons cut into fans around their first corner."""
    triangles = [(c[0], c[i], c[i + 1]) for c in corners for i in range(1, len(c) - 1)]
    return np.array(triangles, dtype=np.int64).reshape(-1, 3)


def _whole(values) -> bool:
    return all(v == int(v) for v in values) if values else True


def read_off(path) -> Tuple[np.ndarray, np.ndarray]:
    """V, F from an OFF file (header OFF, COFF, NOFF, CNOFF, STOFF ...); see read_mesh."""
    f = _File(path)
    lines = _lines(f.bytes)
    if not lines:
        raise f.error(0, "the file is empty")
    number, tokens = lines[0]
    keyword = tokens[0].decode("latin-1")
    if not re.fullmatch(r"(ST)?C?N?OFF", keyword):
        raise f.error(number, f'expected the header OFF (or COFF, NOFF, CNOFF), found "{keyword}"')
    header = 1
    rest = tokens[1:]
    if not rest:
        header = 2
        if len(lines) < 2:
            raise f.error(0, "the vertex and face counts are missing")
        number, rest = lines[1]
    counts = _numbers(rest)
    if counts is None or not 2 <= len(counts) <= 3 or any(c < 0 for c in counts) or not _whole(counts):
        raise f.error(number, 'expected the counts "vertices faces [edges]"')
    nv, nf = int(counts[0]), int(counts[1])
    if len(lines) < header + nv + nf:
        raise f.error(0, f"the header announces {nv} vertices and {nf} faces, but only "
                         f"{len(lines) - header} lines follow it")
    V = np.zeros((nv, 3))
    for i, (number, tokens) in enumerate(lines[header:header + nv]):
        values = _numbers(tokens)
        if values is None or len(values) < 3:
            raise f.error(number, f"expected the three coordinates of vertex {i + 1}")
        V[i] = values[:3]
    corners, places = [], []
    for number, tokens in lines[header + nv:header + nv + nf]:
        row = _numbers(tokens)
        n = row[0] if row else 0
        if row is None or n < 3 or n != int(n) or len(row) < n + 1:
            raise f.error(number, "expected a face: a corner count of at least 3 and that many vertex indices")
        face = row[1:int(n) + 1]
        for c in face:
            if c < 0 or c >= nv or c != int(c):
                raise f.error(number, f"vertex index {c:g} is not one of 0 ... {nv - 1}")
        corners.append([int(c) for c in face])
    return V, _fans(corners)


def read_obj(path) -> Tuple[np.ndarray, np.ndarray]:
    """V, F from a Wavefront OBJ file ("v" and "f" lines; negative indices count back); see read_mesh."""
    f = _File(path)
    lines = _lines(f.bytes)
    if not lines:
        raise f.error(0, "the file is empty")
    vertices, faces = [], []
    for number, tokens in lines:
        if tokens[0] == b"v":
            values = _numbers(tokens[1:])
            if values is None or len(values) < 3:
                raise f.error(number, 'expected "v x y z"')
            vertices.append(values[:3])
        elif tokens[0] == b"f":
            faces.append((number, tokens[1:], len(vertices)))
    nv = len(vertices)
    if nv == 0:
        raise f.error(0, 'no vertices: no line starts with "v"')
    corners = []
    for number, tokens, before in faces:
        values = _numbers([t.split(b"/", 1)[0] for t in tokens])
        if values is None or len(values) < 3 or any(v != v or v != int(v) or v == 0 for v in values):
            raise f.error(number, 'expected "f" and at least three vertex numbers (v, v/vt, v//vn or v/vt/vn), '
                                  "nonzero integers")
        face = []
        for token, v in zip(tokens, values):
            v = v + before + 1 if v < 0 else v
            if v < 1 or v > nv:
                raise f.error(number, f"vertex number {token.decode('latin-1')} names no vertex (the file has {nv})")
            face.append(int(v) - 1)
        corners.append(face)
    return np.array(vertices, dtype=np.float64).reshape(-1, 3), _fans(corners)


def read_stl(path) -> Tuple[np.ndarray, np.ndarray]:
    """V, F from an ASCII or binary STL file, corners welded; see read_mesh."""
    f = _File(path)
    data = f.bytes
    binary = False
    if len(data) >= 84:
        n = struct.unpack_from("<I", data, 80)[0]
        binary = len(data) == 84 + 50 * n
    if binary:
        records = np.frombuffer(data, dtype=np.uint8, offset=84).reshape(n, 50)
        corners = records[:, 12:48].copy().view("<f4").reshape(-1, 3).astype(np.float64)
    else:
        if data[:5].lower() != b"solid":
            if len(data) >= 84:
                raise f.byte_error(80, f"not ASCII STL, and as binary STL {n} triangles need {84 + 50 * n} bytes, "
                                       f"the file has {len(data)}")
            raise f.error(1, 'expected "solid" (ASCII STL) or a binary STL of at least 84 bytes')
        rows = []
        last = 0
        for number, tokens in _lines(data):
            if tokens[0][:6].lower() == b"vertex":
                last = number
                rest = ([tokens[0][6:]] if len(tokens[0]) > 6 else []) + tokens[1:]
                rows.append((number, rest))
        if len(rows) % 3:
            raise f.error(last, f"the file has {len(rows)} vertex lines, not three for every facet")
        corners = np.zeros((len(rows), 3))
        for i, (number, tokens) in enumerate(rows):
            values = _numbers(tokens)
            if values is None or len(values) != 3:
                raise f.error(number, 'expected "vertex x y z"')
            corners[i] = values
    if corners.shape[0] == 0:
        return np.zeros((0, 3)), np.zeros((0, 3), dtype=np.int64)
    # Welded by value (0.0 and -0.0 alike), numbered by first appearance.
    keys = np.ascontiguousarray(corners + 0.0).view(np.dtype((np.void, 24))).reshape(-1)
    _, first, joined = np.unique(keys, return_index=True, return_inverse=True)
    order = np.argsort(first, kind="stable")
    rank = np.empty_like(order)
    rank[order] = np.arange(order.size)
    V = corners[first[order]]
    F = rank[joined.reshape(-1)].reshape(-1, 3).astype(np.int64)
    keep = (F[:, 0] != F[:, 1]) & (F[:, 1] != F[:, 2]) & (F[:, 2] != F[:, 0])
    return V, F[keep]


_PLY_TYPES = {"char": "i1", "int8": "i1", "uchar": "u1", "uint8": "u1", "short": "i2", "int16": "i2",
              "ushort": "u2", "uint16": "u2", "int": "i4", "int32": "i4", "uint": "u4", "uint32": "u4",
              "float": "f4", "float32": "f4", "double": "f8", "float64": "f8"}


class _Element:
    def __init__(self, name, count, line):
        self.name, self.count, self.line = name, count, line
        self.props: List[Tuple[str, str, Optional[str]]] = []  # (name, type, list count type or None)

    def has_list(self):
        return any(p[2] is not None for p in self.props)


def _ply_header(f: _File):
    data = f.bytes
    if len(data) < 4 or data[:3] != b"ply" or data[3] not in b"\n\r ":
        raise f.error(1, 'expected the first line "ply"')
    limit = min(len(data), 10**6)
    text = data[:limit]
    end = None
    for match in re.finditer(rb"\nend_header[ \t\r]*\n", text):
        end = match.end() - 1
        break
    if end is None:
        raise f.error(0, 'the header has no line "end_header"')
    header = text[:end + 1].replace(b"\r", b"").decode("latin-1")
    lines = header.split("\n")
    fmt, elements = "", []
    for k, line in enumerate(lines[1:], start=2):
        words = line.split()
        if not words:
            continue
        key = words[0]
        if key == "format":
            if len(words) < 3 or words[1] not in ("ascii", "binary_little_endian", "binary_big_endian"):
                raise f.error(k, 'expected "format ascii|binary_little_endian|binary_big_endian 1.0"')
            fmt = words[1]
        elif key in ("comment", "obj_info", "end_header"):
            continue
        elif key == "element":
            count = _numbers([w.encode() for w in words[2:3]]) or [-1]
            if len(words) != 3 or not (count[0] >= 0 and count[0] == int(count[0])):
                raise f.error(k, 'expected "element name count"')
            elements.append(_Element(words[1], int(count[0]), k))
        elif key == "property":
            if not elements:
                raise f.error(k, "a property before any element")
            if len(words) == 5 and words[1] == "list":
                if words[2] not in _PLY_TYPES or words[3] not in _PLY_TYPES:
                    raise f.error(k, f'unknown property type in "{line.strip()}"')
                elements[-1].props.append((words[4], words[3], words[2]))
            elif len(words) == 3 and words[1] in _PLY_TYPES:
                elements[-1].props.append((words[2], words[1], None))
            else:
                raise f.error(k, 'expected "property type name" or "property list type type name"')
        else:
            raise f.error(k, f'unknown header line "{line.strip()}"')
    if not fmt:
        raise f.error(0, 'the header has no "format" line')
    if not elements:
        raise f.error(0, "the header names no elements")
    return fmt, elements, end + 1, header.count("\n")


def read_ply(path) -> Tuple[np.ndarray, np.ndarray]:
    """V, F from an ASCII or binary (either byte order) PLY file; see read_mesh."""
    f = _File(path)
    fmt, elements, body, header_lines = _ply_header(f)
    vertex = next((e for e in elements if e.name == "vertex"), None)
    if vertex is None:
        raise f.error(0, 'no "element vertex" in the header')
    names = [p[0] for p in vertex.props]
    columns = []
    for axis in "xyz":
        at = names.index(axis) if axis in names else -1
        if at < 0 or vertex.props[at][2] is not None:
            raise f.error(vertex.line, f'the vertex element has no scalar property "{axis}"')
        columns.append(at)
    face = next((e for e in elements if e.name == "face"), None)
    list_at = None
    if face is not None:
        list_at = next((i for i, p in enumerate(face.props)
                        if p[2] is not None and p[0] in ("vertex_indices", "vertex_index")), None)
        if list_at is None:
            raise f.error(face.line, 'the face element has no list "vertex_indices"')
    reader = _ply_ascii if fmt == "ascii" else _ply_binary
    V, lists, places, kind = reader(f, fmt, elements, body, header_lines, vertex, columns, face, list_at)
    nv = V.shape[0]
    for j, corners in enumerate(lists):
        if len(corners) < 3:
            raise _place_error(f, kind, places[j], f"a face needs at least three corners, found {len(corners)}")
    for j, corners in enumerate(lists):
        for c in corners:
            if c < 0 or c >= nv or c != int(c):
                raise _place_error(f, kind, places[j], f"vertex index {c:g} is not one of 0 ... {nv - 1}")
    return V, _fans([[int(c) for c in corners] for corners in lists])


def _place_error(f, kind, where, text):
    return f.error(where, text) if kind == "line" else f.byte_error(where, text)


def _ply_ascii(f, fmt, elements, body, header_lines, vertex, columns, face, list_at):
    text = f.bytes[body:].replace(b"\r", b"")
    items = [(number + header_lines, line.split()) for number, line in enumerate(text.split(b"\n"), start=1)
             if line.split()]
    at = 0
    V = np.zeros((0, 3))
    lists, places = [], []
    for element in elements:
        n = element.count
        if at + n > len(items):
            raise f.error(0, f"the header announces {n} {element.name} items, but the file ends after {len(items) - at}")
        chunk = items[at:at + n]
        at += n
        if element is vertex:
            V = np.zeros((n, 3))
            for i, (number, tokens) in enumerate(chunk):
                values = _numbers(tokens)
                picks = _item_positions(values, element) if values is not None else None
                if picks is None:
                    raise f.error(number, f"expected the {len(element.props)} properties of vertex {i + 1}")
                V[i] = [values[picks[c]] for c in columns]
        elif element is face:
            for number, tokens in chunk:
                values = _numbers(tokens)
                corners = _list_values(values, element, list_at) if values is not None else None
                if corners is None:
                    raise f.error(number, "expected a face: a corner count and that many vertex indices")
                lists.append(corners)
                places.append(number)
    return V, lists, places, "line"


def _item_positions(values, element):
    """Where each property of an item starts among its values, or None if they do not fit."""
    pos, where = 0, []
    for _, _, count_type in element.props:
        if pos >= len(values):
            return None
        where.append(pos)
        if count_type is not None:
            n = values[pos]
            if not (n >= 0 and n == int(n)):
                return None
            pos += 1 + int(n)
        else:
            pos += 1
    return where if pos <= len(values) else None


def _list_values(values, element, list_at):
    pos, found = 0, None
    for p, (_, _, count_type) in enumerate(element.props):
        if pos >= len(values):
            return None
        if count_type is not None:
            n = values[pos]
            if not (n >= 0 and n == int(n)) or pos + n >= len(values) + 1:
                return None
            n = int(n)
            if p == list_at:
                found = values[pos + 1:pos + 1 + n]
            pos += 1 + n
        else:
            pos += 1
    return found if pos == len(values) else None


def _ply_binary(f, fmt, elements, body, header_lines, vertex, columns, face, list_at):
    order = ">" if fmt == "binary_big_endian" else "<"
    data = f.bytes
    total = len(data)
    at = body
    V = np.zeros((0, 3))
    lists, places = [], []
    for element in elements:
        n = element.count
        types = [np.dtype(order + _PLY_TYPES[p[1]]) for p in element.props]
        if not element.has_list():
            record = sum(t.itemsize for t in types)
            if at + record * n > total:
                raise f.byte_error(total, f"the file ends inside the {element.name} element ({n} items of "
                                          f"{record} bytes announced)")
            if element is vertex:
                layout = np.dtype([(f"p{i}", t) for i, t in enumerate(types)])
                block = np.frombuffer(data, dtype=layout, count=n, offset=at)
                V = np.column_stack([block[f"p{c}"].astype(np.float64) for c in columns]) if n else V
            at += record * n
            continue
        if element is face and len(element.props) == 1 and n > 0:
            count_type = np.dtype(order + _PLY_TYPES[element.props[0][2]])
            for m in (3, 4):
                record = count_type.itemsize + m * types[0].itemsize
                if at + record * n <= total:
                    layout = np.dtype([("n", count_type), ("c", types[0], (m,))])
                    block = np.frombuffer(data, dtype=layout, count=n, offset=at)
                    if (block["n"] == m).all():
                        lists = block["c"].astype(np.float64).tolist()
                        places = list(range(at, at + record * n, record))
                        at += record * n
                        break
            else:
                m = None
            if m is not None:
                continue
        for j in range(n):
            start = at
            for p, (_, _, count_type_name) in enumerate(element.props):
                if count_type_name is not None:
                    count_type = np.dtype(order + _PLY_TYPES[count_type_name])
                    if at + count_type.itemsize > total:
                        raise f.byte_error(at, f"the file ends inside item {j + 1} of the {element.name} element")
                    length = int(np.frombuffer(data, dtype=count_type, count=1, offset=at)[0])
                    at += count_type.itemsize
                    if at + length * types[p].itemsize > total:
                        raise f.byte_error(at, f"the file ends inside item {j + 1} of the {element.name} element")
                    if element is face and p == list_at:
                        lists.append(np.frombuffer(data, dtype=types[p], count=length, offset=at)
                                     .astype(np.float64).tolist())
                        places.append(start)
                    at += length * types[p].itemsize
                else:
                    if at + types[p].itemsize > total:
                        raise f.byte_error(at, f"the file ends inside item {j + 1} of the {element.name} element")
                    at += types[p].itemsize
    return V, lists, places, "byte"


_READERS = {".off": read_off, ".obj": read_obj, ".ply": read_ply, ".stl": read_stl}


def read_mesh(path) -> Tuple[np.ndarray, np.ndarray]:
    """Reads a triangle mesh: ``V, F = read_mesh(path)``.

    The format comes from the extension: .off, .obj, .ply (ASCII, binary
    little- or big-endian) or .stl (ASCII or binary). V is n-by-3 float64,
    the same bits as Octave's meshdist_read_mesh gives (text numbers read as
    doubles, binary floats widened exactly); F is m-by-3 int64 of 0-based
    vertex indices (the host's F - 1). Polygons are cut into fans of
    triangles around their first corner; STL corners are welded by value
    in order of first appearance and facets that collapse are dropped.
    Other data (normals, colours, texture coordinates) is skipped.

    The order of the outputs is V, F (numpy's habit); the Octave reader
    gives F first.

    Raises ValueError naming the file and the line (text formats and the
    PLY header) or the byte offset (binary data) for a file that cannot be
    read, and for an unknown extension.

    Example::

        >>> import meshdist
        >>> V, F = meshdist.read_mesh("examples/data/bumpy_torus.off")  # doctest: +SKIP
    """
    name = os.fsdecode(path)
    extension = os.path.splitext(name)[1].lower()
    reader = _READERS.get(extension)
    if reader is None:
        raise ValueError(f'read_mesh: {name}: unknown mesh format "{extension}"; expected .off, .obj, .ply or .stl')
    return reader(path)
