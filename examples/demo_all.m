function demo_all ()
  % The main demonstration: colslope against the host's own expression, then
  % distance maps on generated meshes and on any mesh files named in the
  % environment variable DEMO_MESH_FILES (one path per line). Pictures are
  % written to DEMO_OUTPUT_DIR (default: the current folder).
  outdir = getenv ('DEMO_OUTPUT_DIR');
  if isempty (outdir)
    outdir = pwd ();
  end
  files = strsplit (getenv ('DEMO_MESH_FILES'), "\n");
  files = files(~cellfun (@isempty, files));
  demo_colslope ();
  demo_meshdist (files, outdir);
end
