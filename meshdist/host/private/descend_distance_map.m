function [X, S, status] = descend_distance_map (F, P, D, f, b, sourceFaces, sourceB)
  % Steepest descent of the linear interpolant of the distance map D (one
  % value per vertex) from the point with barycentric coordinates b (1-by-3)
  % in face f, face by face, to a source.
  %
  % The location is always a face and barycentric coordinates; two zeros
  % mean a vertex, one zero a point on an edge. From a point inside a face
  % the path runs along the face's descent direction (minus the gradient)
  % to where it leaves the face. On an edge the candidates are the faces
  % on either side whose descent direction points into them, and the edge
  % itself towards its lower end; at a vertex, every face around it whose
  % descent direction points into its corner, and every edge to a lower
  % neighbour. The candidate that lowers the distance fastest per unit of
  % length is taken. A step is kept only if it strictly lowers the
  % interpolated distance, and there are at most 2 (F + V) + 4 steps, so the
  % descent always ends.
  %
  % Faces without area and faces with a corner at 9999999 or more (never
  % reached) are never entered; a corner value NaN means "not known" and
  % ends the descent with status 'unknown'. In a face that holds one of the
  % source points (sourceFaces, sourceB) the path goes straight to the
  % nearest of them. status: 'source', 'minimum' (a vertex whose
  % neighbours are all higher), 'flat' (nothing around lowers the
  % distance), 'unreached', 'unknown' or 'steps'.
  FAR = 9999999;
  nf = size (F, 1);
  V = size (P, 1);
  [ringStart, ringFaces] = vertex_face_ring (F, V);
  isSourceFace = false (nf, 1);
  isSourceFace(sourceFaces) = true;
  sourceX = [];
  if ~isempty (sourceFaces)
    sourceX = point_coordinates (F, P, sourceFaces, sourceB);
  end
  snap = 1e-10;

  room = 256;
  X = zeros (room, 3);
  S = zeros (room, 4);
  n = 1;
  S(1, :) = [f, b];
  X(1, :) = b * P(F(f, :), :);
  corner = F(f, :);
  if any (isnan (D(corner(b ~= 0))))
    status = 'unknown';
    [X, S] = deal (X(1:n, :), S(1:n, :));
    return;
  end
  val = b(b ~= 0) * D(corner(b ~= 0));
  if ~(val < FAR)
    status = 'unreached';
    [X, S] = deal (X(1, :), S(1, :));
    return;
  end
  status = 'steps';
  for step = 1:2 * (nf + V) + 4
    if val <= 0
      status = 'source';
      break;
    end
    corner = F(f, :);
    onCorner = b ~= 0;
    kind = 4 - nnz (onCorner);   % 1 inside, 2 on an edge, 3 at a vertex
    if kind == 3
      v = corner(onCorner);
      touched = ringFaces(ringStart(v):ringStart(v + 1) - 1);
    elseif kind == 2
      ends = corner(onCorner);
      around = ringFaces(ringStart(ends(1)):ringStart(ends(1) + 1) - 1);
      touched = around(any (F(around, :) == ends(2), 2));
    else
      touched = f;
    end
    if any (isSourceFace(touched))
      % Inside a source's face the distance is the straight line to it.
      here = X(n, :);
      near = find (ismember (sourceFaces, touched(isSourceFace(touched))));
      [~, k] = min (sum ((sourceX(near, :) - here) .^ 2, 2));
      k = near(k);
      n = n + 1;
      [X, S] = grow (X, S, n);
      X(n, :) = sourceX(k, :);
      S(n, :) = [sourceFaces(k), sourceB(k, :)];
      status = 'source';
      break;
    end
    [db, rate, known] = face_descent (F, P, D, touched, FAR);
    if ~known
      status = 'unknown';
      break;
    end
    % Positions of the location in each touched face.
    bt = zeros (numel (touched), 3);
    for k = find (onCorner)
      bt = bt + b(k) * (F(touched, :) == corner(k));
    end
    % A face is a candidate when its descent direction points into it from
    % here: it raises every coordinate that is zero now.
    zero = bt == 0;
    enters = all (db > 0 | ~zero, 2) & rate > 0;
    if kind == 3
      enters = enters & sum (zero, 2) == 2;
    end
    candidates = rate;
    candidates(~enters) = -Inf;
    [best, choice] = max (candidates);
    % Straight to a lower vertex: along an edge, from a vertex, or from a
    % point of a face without area (a segment) to one of its corners.
    toVertex = 0;
    flatFace = kind == 1 && rate == -Inf && all (D(corner) < FAR);
    if kind >= 2 || flatFace
      if kind == 3
        others = F(touched, :);
        others = unique (others(others ~= v));
        from = P(v, :);
      elseif kind == 2
        others = ends(:);
        from = X(n, :);
      else
        others = corner(:);
        from = X(n, :);
      end
      dw = D(others);
      if any (isnan (dw))
        status = 'unknown';
        break;
      end
      lower = dw < val;
      if any (lower)
        others = others(lower);
        slopes = (val - dw(lower)) ./ sqrt (sum ((P(others, :) - from) .^ 2, 2));
        [slope, k] = max (slopes);
        if slope > best
          best = slope;
          toVertex = others(k);
        end
      end
    end
    if ~(best > 0)
      around = F(touched, :);
      if kind == 3 && all (D(around(around ~= v)) > val)
        status = 'minimum';
      else
        status = 'flat';
      end
      break;
    end
    if toVertex > 0
      % Along the edge to its lower end; any face holding the edge will do.
      h = touched(find (any (F(touched, :) == toVertex, 2), 1));
      bn = double (F(h, :) == toVertex);
      xn = P(toVertex, :);
      vn = D(toVertex);
    else
      h = touched(choice);
      bh = bt(choice, :);
      dh = db(choice, :);
      leaving = dh < 0;
      t = min (-bh(leaving) ./ dh(leaving));
      bn = bh + t * dh;
      bn(leaving & bh + t * dh <= snap) = 0;
      bn(bn < snap) = 0;
      bn = bn / sum (bn);
      if nnz (bn) == 1
        bn = double (bn > 0);
      end
      xn = bn * P(F(h, :), :);
      vn = bn(bn ~= 0) * D(F(h, bn ~= 0));
    end
    if ~(vn < val)
      status = 'flat';
      break;
    end
    n = n + 1;
    [X, S] = grow (X, S, n);
    X(n, :) = xn;
    S(n, :) = [h, bn];
    f = h;
    b = bn;
    val = vn;
  end
  X = X(1:n, :);
  S = S(1:n, :);
end

function [db, rate, known] = face_descent (F, P, D, faces, FAR)
  % For each face: the descent direction of the linear interpolant of D as
  % a change of barycentric coordinates per unit of the parameter (the 3-D
  % displacement is minus the gradient), and the rate at which it lowers D
  % per unit of length (the gradient's norm); -Inf for faces never to be
  % entered (no area, or a corner never reached).
  c = F(faces, :);
  d = reshape (D(c), [], 3);
  known = ~any (isnan (d(:)));
  p1 = P(c(:, 1), :);
  e1 = P(c(:, 2), :) - p1;
  e2 = P(c(:, 3), :) - p1;
  g11 = sum (e1 .* e1, 2);  g12 = sum (e1 .* e2, 2);  g22 = sum (e2 .* e2, 2);
  det = g11 .* g22 - g12 .^ 2;
  d21 = d(:, 2) - d(:, 1);
  d31 = d(:, 3) - d(:, 1);
  % The gradient is a e1 + c e2 with grad . e1 = d21 and grad . e2 = d31.
  a = (g22 .* d21 - g12 .* d31) ./ det;
  cc = (g11 .* d31 - g12 .* d21) ./ det;
  db = [a + cc, -a, -cc];
  rate = sqrt (max (a .* d21 + cc .* d31, 0));
  usable = det > 1e-24 * g11 .* g22 & all (d < FAR, 2);
  rate(~usable) = -Inf;
end

function [X, S] = grow (X, S, n)
  if n > size (X, 1)
    X(2 * n, 3) = 0;
    S(2 * n, 4) = 0;
  end
end
