def read_mesh(path):
    raise NotImplementedError
