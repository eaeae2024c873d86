function cartesian = coordinates_option (caller, value)
  % The value of 'Coordinates': 'barycentric' (false) or 'cartesian' (true).
  if ~(ischar (value) && any (strcmpi (value, {'barycentric', 'cartesian'})))
    error ('meshdist:badOption', '%s: Coordinates must be ''barycentric'' or ''cartesian''', caller);
  end
  cartesian = strcmpi (value, 'cartesian');
end
