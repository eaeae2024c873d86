def plot(V, F, u, sources=None, file=None):
    raise NotImplementedError
