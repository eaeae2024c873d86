function [chunkSize, others] = chunk_option (caller, options, default)
  % Takes 'ChunkSize', n out of name-value pairs; the other pairs are
  % returned in order, for "march".
  if mod (numel (options), 2) ~= 0
    error ('meshdist:badArgumentCount', '%s: options come in name-value pairs', caller);
  end
  chunkSize = default;
  keep = true (size (options));
  for k = 1:2:numel (options)
    name = options{k};
    if ~(ischar (name) && isrow (name))
      error ('meshdist:badOption', '%s: option names must be text', caller);
    end
    if strcmpi (name, 'ChunkSize')
      n = options{k + 1};
      if ~(isnumeric (n) && isscalar (n) && isreal (n) && n >= 1 && n == fix (n))
        error ('meshdist:badOption', '%s: ChunkSize must be a whole number of at least 1', caller);
      end
      chunkSize = double (n);
      keep(k:k+1) = false;
    end
  end
  others = options(keep);
end
