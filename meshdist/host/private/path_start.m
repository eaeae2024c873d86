function [f, b, v] = path_start (caller, name, from, F, P, cartesian)
  % One end of a path: a vertex number, or one surface point row (see
  % surface_points). Returned as a face f and barycentric coordinates b in
  % it; for a vertex, v is its number (0 for a surface point) and b is 1 at
  % its corner of the first face around it, or f is 0 if no face holds it.
  V = size (P, 1);
  v = 0;
  if isnumeric (from) && isreal (from) && isscalar (from)
    if ~(from >= 1 && from <= V && from == fix (from))
      error ('meshdist:badPoints', '%s: %s must be a vertex number, a whole number in 1 ... %d, or a row %s', ...
             caller, name, V, '[face b1 b2 b3]');
    end
    v = double (from);
    f = find (any (F == v, 2), 1);
    b = zeros (1, 3);
    if isempty (f)
      f = 0;
      return;
    end
    b(find (F(f, :) == v, 1)) = 1;
    return;
  end
  if ~(isnumeric (from) && size (from, 1) == 1)
    error ('meshdist:badPoints', '%s: %s must be a vertex number or one surface point row', caller, name);
  end
  [f, b] = surface_points (caller, name, from, F, P, cartesian);
end
