function file = mesh_fixture (name, content)
  % Writes a test file `name` in a temporary folder of its own per session
  % and returns its path. content is the text to write, or a function of
  % the open file id that writes it (for binary files).
  persistent folder
  if isempty (folder)
    folder = tempname ();
    mkdir (folder);
  end
  file = fullfile (folder, name);
  fid = fopen (file, 'w');
  if ischar (content)
    fwrite (fid, content);
  else
    content (fid);
  end
  fclose (fid);
end
