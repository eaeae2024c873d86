function D0 = point_initial_values (F, P, faces, B, each)
  % Initial distances of a march from surface points (faces, barycentric
  % rows B): the corners of each point's face start at their straight-line
  % distance from the point, every other vertex far (Inf). A point that is
  % exactly a corner (a coordinate 1) seeds that vertex alone with 0, so
  % that its map is the vertex's own. With `each` one column per point,
  % otherwise one column holding the least value per vertex.
  V = size (P, 1);
  K = numel (faces);
  corners = F(faces, :);
  X = [sum(B .* reshape (P(corners, 1), K, 3), 2), sum(B .* reshape (P(corners, 2), K, 3), 2), ...
       sum(B .* reshape (P(corners, 3), K, 3), 2)];
  values = zeros (K, 3);
  for k = 1:3
    values(:, k) = sqrt (sum ((P(corners(:, k), :) - X) .^ 2, 2));
  end
  at_corner = any (B == 1, 2);
  values(at_corner, :) = Inf;
  values(at_corner & B == 1) = 0;
  column = repmat ((1:K)', 1, 3);
  if each
    slots = corners(:) + V * (column(:) - 1);
    count = V * K;
  else
    slots = corners(:);
    count = V;
  end
  % The least value per vertex (repeated corners of a degenerate face, or
  % several points); accumarray's own fill value is not used, as Octave 7
  % fills with NaN under @min whatever is asked.
  least = accumarray (slots, values(:), [count, 1], @min);
  seeded = accumarray (slots, 1, [count, 1]) > 0;
  least(~seeded) = Inf;
  D0 = reshape (least, V, []);
end
