## The demonstration's mesh loop: a file that cannot be read is reported and
## counted while the rest still runs, a file named twice runs once, and
## pictures are named by file name and format, and files of one name in
## different folders get pictures of their own.

%!test
%! out = tempname ();
%! other = tempname ();
%! mkdir (other);
%! unwind_protect
%!   sample = meshdist_sample_mesh ();
%!   copy = fullfile (other, 'bumpy_torus.off');
%!   copyfile (sample, copy);
%!   [F, x, y, z] = meshdist_read_mesh (sample);
%!   obj = fullfile (other, 'bumpy_torus.obj');
%!   fid = fopen (obj, 'w');
%!   fprintf (fid, 'v %.17g %.17g %.17g\n', [x y z]');
%!   fprintf (fid, 'f %d %d %d\n', F');
%!   fclose (fid);
%!   files = {'/no/such/mesh.off', sample, copy, obj};
%!   [text, failures] = evalc ('demo_meshdist (files, out)');
%!   assert (failures, 1);
%!   assert (! isempty (regexp (text, '/no/such/mesh.off: failed: .*cannot open', 'once')));
%!   assert (! isempty (strfind (text, [sample ': named twice; run once'])));
%!   pictures = dir (fullfile (out, '*.png'));
%!   assert (sort ({pictures.name}), sort ({'meshdist_sphere.png', 'meshdist_grid.png', ...
%!                                          'meshdist_bumpy_torus_off.png', 'meshdist_bumpy_torus_off_2.png', ...
%!                                          'meshdist_bumpy_torus_obj.png'}));
%!   ## Mesh files have no exact distance: no number stands in the error columns.
%!   assert (! isempty (regexp (text, 'bumpy_torus\.obj +3072 +6144 .* - +-  passed: never below the straight line', 'once')));
%!   assert (all ([pictures.bytes] > 10000));
%! unwind_protect_cleanup
%!   confirm_recursive_rmdir (false, 'local');
%!   rmdir (out, 's');
%!   rmdir (other, 's');
%! end_unwind_protect
