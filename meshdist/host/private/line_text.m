function s = line_text (scan, k)
  % Line k of a scanned mesh file, blanks at both ends removed.
  s = strtrim (scan.text(scan.first(k):scan.last(k)));
end
