function scan = scan_mesh_text (file, reader)
  % Reads a mesh text file once and indexes its lines without splitting it:
  % comments ('#' to the line end) are blanked out, line ends normalised,
  % and for every line its first and last character, its token count and
  % where its first token starts are found in whole-text operations.
  %
  %   scan.text          the text, one "\n" after every line
  %   scan.first(k)      offset of line k's first character
  %   scan.last(k)       offset of line k's last character (before "\n")
  %   scan.tokens(k)     number of blank-separated tokens on line k
  %   scan.keyword(k)    offset of line k's first token (0 if none)
  text = char (read_mesh_file (file, reader));

  newline_char = char (10);
  text = regexprep (text, '\r\n?', newline_char);
  text = regexprep (text, '#[^\n]*', '');
  if isempty (text) || text(end) ~= newline_char
    text(end+1) = newline_char;
  end
  ends = find (text == newline_char);
  first = [1, ends(1:end-1) + 1];
  last = ends - 1;

  solid = ~isspace (text);
  starts = find (solid & [true, ~solid(1:end-1)]);
  line_of = cumsum ([1, text(1:end-1) == newline_char]);
  token_line = line_of(starts);
  tokens = accumarray (token_line(:), 1, [numel(ends), 1])';
  keyword = zeros (1, numel (ends));
  leading = [true(1, ~isempty (token_line)), diff(token_line) ~= 0];
  keyword(token_line(leading)) = starts(leading);

  scan = struct ('text', text, 'first', first, 'last', last, 'tokens', tokens, 'keyword', keyword);
end
