function [X, Y, Z] = meshdist_isolines (F, varargin)
  % Isolines (level curves) of a geodesic distance map or any per-vertex value on a triangle mesh.
  %
  %   [X, Y, Z] = meshdist_isolines (F, x, y, z, u, levels)
  %   [X, Y, Z] = meshdist_isolines (F, P, u, levels)
  %
  % F is the 1-based face matrix (F-by-3), the vertices are x, y, z or the
  % rows of a V-by-3 matrix P, u holds one value per vertex and `levels` the
  % values to draw. In every face the value is taken as linear, so each
  % level crosses a face in at most one straight segment. X, Y, Z are
  % 3-by-S matrices, one segment per column and a NaN row between segments,
  % ready for plot3 (X(:), Y(:), Z(:)). Faces with a vertex whose value is
  % not finite or at or above 9999999 (never reached) are left out.
  %
  % Errors: meshdist:badArgumentCount, meshdist:badFaces,
  % meshdist:badFaceIndex, meshdist:badCoordinates, meshdist:badValues.
  %
  % Example:
  %   [F, x, y, z] = meshdist_read_mesh (meshdist_sample_mesh ());
  %   d = meshdist_distances (F, [x y z], 1);
  %   [X, Y, Z] = meshdist_isolines (F, [x y z], d, [0.5 1 1.5]);
  %   plot3 (X(:), Y(:), Z(:));
  %
  % See also meshdist_plot.
  [F, x, y, z, rest] = mesh_call_arguments ('meshdist_isolines', ...
      'usage: [X, Y, Z] = meshdist_isolines (F, x, y, z, u, levels) or (F, P, u, levels)', [{F}, varargin], 2, 2);
  [u, levels] = rest{:};
  if ~(isnumeric (u) && isreal (u) && numel (u) == numel (x))
    error ('meshdist:badValues', 'meshdist_isolines: u must hold one real value per vertex (%d)', numel (x));
  end
  if ~(isnumeric (levels) && isreal (levels) && (isvector (levels) || isempty (levels)))
    error ('meshdist:badValues', 'meshdist_isolines: levels must be a real vector of values');
  end
  u = double (u(:));
  levels = double (levels(:)');
  U = reshape (u(F), [], 3);
  usable = all (isfinite (U) & U < 9999999, 2);
  F = F(usable, :);
  U = U(usable, :);
  segments = cell (numel (levels), 1);
  for k = 1:numel (levels)
    level = levels(k);
    above = U >= level;
    crossed = any (above, 2) & ~all (above, 2);
    G = F(crossed, :);
    A = above(crossed, :);
    W = U(crossed, :);
    % The two edges of each crossed face whose ends lie on opposite sides.
    points = zeros (size (G, 1), 3, 2);
    found = zeros (size (G, 1), 1);
    for e = 1:3
      a = e;
      b = mod (e, 3) + 1;
      cuts = A(:, a) ~= A(:, b);
      % Each edge cut from its lower-numbered end, so that the two faces
      % of an edge give the same point to the bit and segments join.
      ia = min (G(cuts, a), G(cuts, b));
      ib = max (G(cuts, a), G(cuts, b));
      t = (level - u(ia)) ./ (u(ib) - u(ia));
      p = [x(ia) + t .* (x(ib) - x(ia)), y(ia) + t .* (y(ib) - y(ia)), z(ia) + t .* (z(ib) - z(ia))];
      rows = find (cuts);
      found(rows) = found(rows) + 1;
      first = found(rows) == 1;
      points(rows(first), :, 1) = p(first, :);
      points(rows(~first), :, 2) = p(~first, :);
    end
    segments{k} = points;
  end
  points = cat (1, zeros (0, 3, 2), segments{:});
  count = size (points, 1);
  X = [points(:, 1, 1)'; points(:, 1, 2)'; NaN(1, count)];
  Y = [points(:, 2, 1)'; points(:, 2, 2)'; NaN(1, count)];
  Z = [points(:, 3, 1)'; points(:, 3, 2)'; NaN(1, count)];
end
