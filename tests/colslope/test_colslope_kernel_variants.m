%!test
%! % The module with the baseline kernels forced (a test build in mex-baseline)
%! % gives bit for bit what the module gives with the kernels the processor
%! % picks, on sizes that take the vector tiles, their edges and the scalar path.
%! baselineDir = fullfile (fileparts (fileparts (which ('colslope'))), 'mex-baseline');
%! assert (isfile (fullfile (baselineDir, ['colslope.' mexext()])));
%! sizes = [1 1; 3 7; 9 40; 61 300; 200 130; 517 260];
%! problems = cell (rows (sizes), 1);
%! picked = cell (rows (sizes), 1);
%! randn ('seed', 7);
%! for k = 1:rows (sizes)
%!   M = sizes(k, 1);  N = sizes(k, 2);
%!   problems{k} = {randn(M), randn(M, N), randn(M, N)};
%!   picked{k} = colslope (problems{k}{:});
%! end
%! unwind_protect
%!   addpath (baselineDir);
%!   clear colslope;
%!   assert (strncmp (which ('colslope'), baselineDir, numel (baselineDir)));
%!   for k = 1:rows (sizes)
%!     S = colslope (problems{k}{:});
%!     assert (isequal (typecast (S(:), 'uint64'), typecast (picked{k}(:), 'uint64')), ...
%!             sprintf ('M = %d, N = %d', sizes(k, 1), sizes(k, 2)));
%!   end
%! unwind_protect_cleanup
%!   rmpath (baselineDir);
%!   clear colslope;
%! end_unwind_protect
