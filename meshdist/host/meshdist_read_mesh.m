function [F, x, y, z] = meshdist_read_mesh (file)
  % Reads a triangle mesh from an OFF, OBJ, PLY or STL file, chosen by extension.
  %
  %   [F, x, y, z] = meshdist_read_mesh (file)
  %
  % F is an F-by-3 double matrix of 1-based vertex numbers, x, y, z are
  % column vectors of the vertex coordinates (P = [x y z] gives the V-by-3
  % vertex matrix the other helpers also take). See meshdist_read_off,
  % meshdist_read_obj, meshdist_read_ply and meshdist_read_stl for what each
  % format may hold. Malformed files raise meshdist:badMeshFile naming the
  % file and the line or byte offset.
  %
  % The outputs come faces first. A call with two or three outputs is
  % refused (meshdist:badOutputCount): the habit [V, F] = ... of other
  % toolkits would otherwise get the faces in V without a word.
  %
  % Example:
  %   [F, x, y, z] = meshdist_read_mesh (meshdist_sample_mesh ());
  %   D = meshdist_distances (F, [x y z], 1);
  %
  % See also meshdist_distances, meshdist_plot.
  if nargout == 2 || nargout == 3
    error ('meshdist:badOutputCount', ...
           ['meshdist_read_mesh: give four outputs, [F, x, y, z] = meshdist_read_mesh (file), ' ...
            'faces first (or one, F alone); %d outputs were asked for'], nargout);
  end
  if nargin ~= 1
    error ('meshdist:badArgumentCount', 'usage: [F, x, y, z] = meshdist_read_mesh (file)');
  end
  if ~(ischar (file) && isrow (file))
    error ('meshdist:badMeshFile', 'meshdist_read_mesh: the file name must be a character row');
  end
  [~, ~, extension] = fileparts (file);
  switch lower (extension)
    case '.off'
      [F, x, y, z] = meshdist_read_off (file);
    case '.obj'
      [F, x, y, z] = meshdist_read_obj (file);
    case '.ply'
      [F, x, y, z] = meshdist_read_ply (file);
    case '.stl'
      [F, x, y, z] = meshdist_read_stl (file);
    otherwise
      error ('meshdist:badMeshFile', ...
             'meshdist_read_mesh: %s: unknown mesh format "%s"; expected .off, .obj, .ply or .stl', file, extension);
  end
end
