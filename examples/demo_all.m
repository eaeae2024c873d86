function failures = demo_all ()
  % The main demonstration: colslope against the host's own expression, then
  % distance maps on generated meshes and on any mesh files named in the
  % environment variable DEMO_MESH_FILES (one path per line). Pictures are
  % written to DEMO_OUTPUT_DIR (default: the current folder). Returns the
  % number of steps that failed; the other steps still run.
  outdir = getenv ('DEMO_OUTPUT_DIR');
  if isempty (outdir)
    outdir = pwd ();
  end
  files = strsplit (getenv ('DEMO_MESH_FILES'), "\n");
  files = files(~cellfun (@isempty, files));
  failures = 0;
  try
    demo_colslope ();
  catch err
    fprintf ('colslope: failed: %s\n', err.message);
    failures = failures + 1;
  end
  failures = failures + demo_meshdist (files, outdir);
  if failures > 0
    fprintf ('\n%d step(s) failed\n', failures);
  end
end
