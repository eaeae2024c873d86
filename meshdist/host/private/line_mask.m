function mask = line_mask (scan, lines)
  % The characters of the given lines (their line ends included).
  first = scan.first(lines);
  last = scan.last(lines);
  bounds = [first(:); last(:) + 2];
  steps = [ones(numel (lines), 1); -ones(numel (lines), 1)];
  change = accumarray (bounds, steps, [numel(scan.text) + 1, 1])';
  mask = cumsum (change(1:end-1)) > 0;
end
