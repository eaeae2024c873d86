function [F, x, y, z] = meshdist_read_mesh (file)
  % [F, x, y, z] = meshdist_read_mesh (file)
  %
  % Reads an OFF or OBJ triangle mesh, chosen by the file's extension; see
  % meshdist_read_off and meshdist_read_obj. F holds 1-based vertex numbers.
  if ~(ischar (file) && isrow (file))
    error ('meshdist:badMeshFile', 'meshdist_read_mesh: the file name must be a character row');
  end
  [~, ~, extension] = fileparts (file);
  switch lower (extension)
    case '.off'
      [F, x, y, z] = meshdist_read_off (file);
    case '.obj'
      [F, x, y, z] = meshdist_read_obj (file);
    otherwise
      error ('meshdist:badMeshFile', ...
             'meshdist_read_mesh: %s: unknown mesh format "%s"; expected .off or .obj', file, extension);
  end
end
