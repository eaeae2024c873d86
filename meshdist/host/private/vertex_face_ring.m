function [start, faces] = vertex_face_ring (F, V)
  % The faces around every vertex: faces(start(v) : start(v + 1) - 1).
  nf = size (F, 1);
  [~, order] = sort (F(:));
  faces = mod (order - 1, nf) + 1;
  start = [1; 1 + cumsum(accumarray (F(:), 1, [V, 1]))];
end
