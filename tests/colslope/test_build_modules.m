%!test
%! % The host-side build script makes a working colslope with the host's mex.
%! % The repository root, found from the test helpers (tests/support) on the path.
%! root = fileparts (fileparts (fileparts (which ('run_octave_test_file'))));
%! assert (exist (fullfile (root, 'build_modules.m'), 'file') == 2);
%! outdir = tempname ();
%! unwind_protect
%!   addpath (root);
%!   evalc ("build_modules (outdir, 'colslope')");
%!   assert (isfile (fullfile (outdir, ['colslope.' mexext()])));
%!   addpath (outdir);
%!   assert (strncmp (which ('colslope'), outdir, numel (outdir)));
%!   assert (colslope (2, 3, 1), 3 + 2^-51);
%!   % The help file came along: "help colslope" gives the calls and errors.
%!   assert (! isempty (strfind (evalc ('help colslope'), 'colslope:usage')));
%!   % The shared flag list reached every unit: no multiply-add was fused.
%!   [status, count] = system (sprintf ('objdump -d --no-show-raw-insn "%s" | grep -cE "vfn?m(add|sub)"', ...
%!                                      which ('colslope')));
%!   if status <= 1   % grep's status 1: no line matched
%!     assert (str2double (count), 0);
%!   end
%!   try
%!     colslope (1, 2);
%!     error ('no usage error');
%!   catch err
%!     assert (err.identifier, 'colslope:usage');
%!   end
%! unwind_protect_cleanup
%!   if any (strcmp (strsplit (path (), pathsep ()), outdir))
%!     rmpath (outdir);
%!   end
%!   clear colslope;
%!   confirm_recursive_rmdir (false, 'local');
%!   if exist (outdir, 'dir')
%!     rmdir (outdir, 's');
%!   end
%! end_unwind_protect
