function [X, S, status] = lone_vertex (P, D, v)
  % The path from a vertex that no face holds: the vertex alone (face 0).
  X = P(v, :);
  S = [0, 1, 0, 0];
  if D(v) <= 0
    status = 'source';
  elseif ~(D(v) < 9999999)
    status = 'unreached';
  else
    status = 'minimum';
  end
end
