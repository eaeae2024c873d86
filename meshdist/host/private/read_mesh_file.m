function bytes = read_mesh_file (file, reader)
  % Reads a whole mesh file as a row of uint8 bytes. Errors name the reader
  % (meshdist:badMeshFile) for a file name that is not a character row or a
  % file that cannot be opened.
  if ~(ischar (file) && isrow (file))
    error ('meshdist:badMeshFile', '%s: the file name must be a character row', reader);
  end
  [fid, msg] = fopen (file, 'r');
  if fid < 0
    error ('meshdist:badMeshFile', '%s: cannot open %s: %s', reader, file, msg);
  end
  bytes = fread (fid, Inf, '*uint8')';
  fclose (fid);
end
