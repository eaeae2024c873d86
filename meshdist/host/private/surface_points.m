function [faces, B] = surface_points (caller, name, S, F, P, cartesian)
  % Checks surface points given as rows [f b1 b2 b3] (a 1-based face and
  % barycentric coordinates) or, when `cartesian` is true, [f x y z] (a
  % 3-D point on face f), and returns the faces and the barycentric
  % coordinates (K-by-3, each row non-negative and summing to 1).
  % Coordinates may miss [0, 1] or the sum 1 by 1e-9 (rounding) and are
  % then clamped; a 3-D point may lie off its face's plane by 1e-6 of the
  % face's longest edge. Everything else raises meshdist:badPoints naming
  % `caller`, the argument `name` and the row.
  tolerance = 1e-9;
  nf = size (F, 1);
  if ~(isnumeric (S) && isreal (S) && ismatrix (S) && size (S, 2) == 4 && ~isempty (S))
    error ('meshdist:badPoints', '%s: %s must be rows %s, one per point', caller, name, ...
           row_form (cartesian));
  end
  S = double (S);
  faces = S(:, 1);
  bad = find (~(faces >= 1 & faces <= nf & faces == fix (faces)), 1);
  if ~isempty (bad)
    error ('meshdist:badPoints', '%s: %s row %d names face %g; faces are whole numbers in 1 ... %d', ...
           caller, name, bad, faces(bad), nf);
  end
  W = S(:, 2:4);
  bad = find (~all (isfinite (W), 2), 1);
  if ~isempty (bad)
    error ('meshdist:badPoints', '%s: %s row %d has a coordinate that is not finite', caller, name, bad);
  end
  if cartesian
    W = barycentric_of_points (caller, name, F, P, faces, W, tolerance);
  end
  bad = find (abs (sum (W, 2) - 1) > tolerance, 1);
  if ~isempty (bad)
    error ('meshdist:badPoints', ...
           '%s: %s row %d: the barycentric coordinates sum to %.17g, not 1', caller, name, bad, sum (W(bad, :)));
  end
  bad = find (any (W < -tolerance, 2), 1);
  if ~isempty (bad)
    error ('meshdist:badPoints', ...
           '%s: %s row %d: barycentric coordinates (%g, %g, %g) are negative: the point is outside face %d', ...
           caller, name, bad, W(bad, :), faces(bad));
  end
  W = max (W, 0);
  B = W ./ sum (W, 2);
end

function W = barycentric_of_points (caller, name, F, P, faces, X, tolerance)
  % Barycentric coordinates of 3-D points in their faces; points off the
  % face's plane, or on a face without area, are refused.
  a = P(F(faces, 1), :);
  e1 = P(F(faces, 2), :) - a;
  e2 = P(F(faces, 3), :) - a;
  r = X - a;
  n = cross (e1, e2, 2);
  area2 = sum (n .^ 2, 2);
  longest = sqrt (max ([sum(e1 .^ 2, 2), sum(e2 .^ 2, 2), sum((e2 - e1) .^ 2, 2)], [], 2));
  bad = find (~(area2 > (1e-12 * longest .^ 2) .^ 2), 1);
  if ~isempty (bad)
    error ('meshdist:badPoints', ...
           '%s: %s row %d: face %d has no area, so a 3-D point does not place itself on it; give the point by barycentric coordinates', ...
           caller, name, bad, faces(bad));
  end
  off = abs (sum (r .* n, 2)) ./ sqrt (area2);
  bad = find (~(off <= 1e-6 * longest), 1);
  if ~isempty (bad)
    error ('meshdist:badPoints', ...
           '%s: %s row %d: the point is %g away from the plane of face %d (at most %g allowed)', ...
           caller, name, bad, off(bad), faces(bad), 1e-6 * longest(bad));
  end
  % Coordinates of r along e1 and e2 (the Gram system of the face).
  g11 = sum (e1 .* e1, 2);  g12 = sum (e1 .* e2, 2);  g22 = sum (e2 .* e2, 2);
  r1 = sum (r .* e1, 2);    r2 = sum (r .* e2, 2);
  det = g11 .* g22 - g12 .^ 2;
  s = (g22 .* r1 - g12 .* r2) ./ det;
  t = (g11 .* r2 - g12 .* r1) ./ det;
  W = [1 - s - t, s, t];
  % Inside the face within the same tolerance as given coordinates.
  bad = find (any (W < -tolerance, 2), 1);
  if ~isempty (bad)
    error ('meshdist:badPoints', ...
           '%s: %s row %d: the point lies outside face %d (barycentric coordinates %g, %g, %g)', ...
           caller, name, bad, faces(bad), W(bad, :));
  end
  W(:, 1) = 1 - W(:, 2) - W(:, 3);
end

function s = row_form (cartesian)
  if cartesian
    s = '[face x y z] (a 3-D point on the face)';
  else
    s = '[face b1 b2 b3] (a face and barycentric coordinates)';
  end
end
