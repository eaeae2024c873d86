function mesh_file_error (reader, file, line, format, varargin)
  % Raises meshdist:badMeshFile naming the reader, the file and the line
  % (line 0: the file as a whole).
  if line > 0
    place = sprintf ('%s:%d', file, line);
  else
    place = file;
  end
  error ('meshdist:badMeshFile', ['%s: %s: ' format], reader, place, varargin{:});
end
