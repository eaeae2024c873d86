function [F, x, y, z, rest] = mesh_call_arguments (caller, usage, args, least, most)
  % The opening every mesh helper shares: the faces, the vertices in either
  % form (see mesh_arguments), then at least `least` and at most `most`
  % further arguments (most defaults to Inf). Too few or too many raise
  % meshdist:badArgumentCount with the helper's usage line.
  if nargin < 5
    most = Inf;
  end
  if numel (args) < 2 + least
    error ('meshdist:badArgumentCount', usage);
  end
  [F, x, y, z, rest] = mesh_arguments (caller, args);
  if numel (rest) < least || numel (rest) > most
    error ('meshdist:badArgumentCount', usage);
  end
end
