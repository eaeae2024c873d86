function [lines, numbers] = read_text_lines (file, reader)
  % The non-blank lines of a text file with comments ('#' to the line end)
  % and surrounding blanks removed, and their 1-based line numbers.
  if ~(ischar (file) && isrow (file))
    error ('meshdist:badMeshFile', '%s: the file name must be a character row', reader);
  end
  [fid, msg] = fopen (file, 'r');
  if fid < 0
    error ('meshdist:badMeshFile', '%s: cannot open %s: %s', reader, file, msg);
  end
  closer = onCleanup (@() fclose (fid));
  text = fread (fid, Inf, '*char')';
  lines = strsplit (text, {"\r\n", "\n", "\r"});
  lines = regexprep (lines, '#.*$', '');
  lines = strtrim (lines);
  numbers = 1:numel (lines);
  keep = ~cellfun (@isempty, lines);
  lines = lines(keep);
  numbers = numbers(keep);
end
