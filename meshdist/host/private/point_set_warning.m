function point_set_warning (reader, file, F, V)
  % A file with vertices and no faces is a point set: a legitimate file, but
  % no front can cross it, so the reader says what it found.
  if isempty (F) && V > 0
    warning ('meshdist:noFaces', '%s: %s: no faces, only %d vertices (read as a point set, F 0-by-3)', ...
             reader, file, V);
  end
end
