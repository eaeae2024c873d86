function [names, values] = name_value_pairs (caller, options)
  % Name-value options checked for their form: the names (text) and the
  % values, in order; the caller reads them, a later pair overriding an
  % earlier one.
  if mod (numel (options), 2) ~= 0
    error ('meshdist:badArgumentCount', '%s: options come in name-value pairs', caller);
  end
  names = options(1:2:end);
  values = options(2:2:end);
  for k = 1:numel (names)
    if ~(ischar (names{k}) && isrow (names{k}))
      error ('meshdist:badOption', '%s: option names must be text', caller);
    end
  end
end
