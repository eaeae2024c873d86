function [F, x, y, z, rest] = mesh_arguments (caller, args)
  % The mesh at the front of a helper's arguments, in either form
  %   F, x, y, z, ...   vertex coordinates as three vectors of V values
  %   F, P, ...         vertex coordinates as the rows of a V-by-3 matrix P
  % checked and returned as F (1-based double, F-by-3) and x, y, z (double
  % columns); `rest` holds the arguments after the mesh. Errors name `caller`.
  if numel (args) >= 2 && ~isvector (args{2}) && ~isempty (args{2})
    P = args{2};
    if ~(isnumeric (P) && isreal (P) && ismatrix (P) && size (P, 2) == 3)
      error ('meshdist:badCoordinates', ...
             '%s: x, y and z must be real vectors of one length V (or P one real V-by-3 matrix)', caller);
    end
    coordinates = {P(:, 1), P(:, 2), P(:, 3)};
    rest = args(3:end);
  elseif numel (args) >= 4
    coordinates = args(2:4);
    rest = args(5:end);
  else
    error ('meshdist:badArgumentCount', ...
           '%s: expected the faces F and the vertices as x, y, z or as a V-by-3 matrix', caller);
  end
  V = numel (coordinates{1});
  for k = 1:3
    c = coordinates{k};
    if ~(isnumeric (c) && isreal (c) && (isvector (c) || isempty (c)) && numel (c) == V)
      error ('meshdist:badCoordinates', ...
             '%s: x, y and z must be real vectors of one length V (or P one V-by-3 matrix)', caller);
    end
  end
  x = double (coordinates{1}(:));
  y = double (coordinates{2}(:));
  z = double (coordinates{3}(:));
  % The module takes such a vertex without a word and never reaches it (nor
  % anything from it): a helper says so instead.
  bad = find (~isfinite (x) | ~isfinite (y) | ~isfinite (z), 1);
  if ~isempty (bad)
    error ('meshdist:badCoordinates', ...
           '%s: vertex %d has a coordinate that is not finite (%g, %g, %g); every coordinate must be finite', ...
           caller, bad, x(bad), y(bad), z(bad));
  end
  F = args{1};
  if ~(isnumeric (F) && isreal (F) && ismatrix (F) && (size (F, 2) == 3 || isempty (F)))
    error ('meshdist:badFaces', '%s: F must be an F-by-3 matrix of 1-based vertex numbers', caller);
  end
  F = reshape (double (F), [], 3);
  bad = F < 1 | F > V | F ~= fix (F);
  if any (bad(:))
    row = find (any (bad, 2), 1);
    error ('meshdist:badFaceIndex', ...
           '%s: face row %d names a vertex outside 1 ... %d (F is 1-based here)', caller, row, V);
  end
end
