function X = point_coordinates (F, P, faces, B)
  % 3-D positions of surface points (faces, barycentric rows B).
  K = numel (faces);
  corners = F(faces(:), :);
  X = zeros (K, 3);
  for d = 1:3
    X(:, d) = sum (B .* reshape (P(corners, d), K, 3), 2);
  end
end
