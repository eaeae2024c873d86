"""Distances on the bumpy torus from Python: maps, a distance matrix, a picture.

    python3 examples/python_distances.py [picture.png]
"""
import sys
from pathlib import Path

import numpy as np

import meshdist

here = Path(__file__).resolve().parent
V, F = meshdist.read_mesh(here / "data" / "bumpy_torus.off")
with meshdist.Mesh(V, F) as mesh:
    maps = mesh.distances([0, 500, 1000])
    print(f"{mesh}: maps {maps.shape}, farthest vertex from 0 at {maps[0].max():.3f}")

samples = meshdist.farthest_point_samples(V, F, 20)
D = meshdist.distance_matrix(V, F, samples, symmetric=True)
print(f"20 farthest-point samples, mean distance between them {D[np.triu_indices(20, 1)].mean():.3f}")

picture = sys.argv[1] if len(sys.argv) > 1 else "bumpy_torus_distances.png"
meshdist.plot(V, F, maps[0], sources=[0], file=picture)
print(f"wrote {picture}")
