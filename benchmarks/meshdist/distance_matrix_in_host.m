function distance_matrix_in_host ()
  % Times distance matrices among 1000 samples inside the host: on a
  % jittered grid of 26244 vertices through meshdist_distance_matrix (every
  % processor, and one thread for comparison), and with 'Targets' on the
  % icosphere of 655362 vertices, with the peak memory of that call (the
  % process's peak resident size, reset just before it; Linux only).
  % Fastest of three calls each; the mesh is built once per mesh.
  K = 1000;
  printf ('%-22s %8s %8s %10s %14s\n', 'mesh', 'vertices', 'threads', 'call s', 'peak MB');
  [F, x, y, z] = make_jittered_grid (162, 0.3, 20261218);
  samples = spread (numel (x), K);
  for threads = unique ([nproc() 1])
    t = fastest (@() meshdist_distance_matrix (F, x, y, z, samples, 'Threads', threads), 3);
    printf ('%-22s %8d %8d %10.3f %14s\n', 'jittered grid 162^2', numel (x), threads, t, '-');
  end
  % The raw call on a mesh built once: what the helper costs beyond it.
  h = meshdist ('init', int32 (F - 1), x, y, z);
  t = fastest (@() meshdist ('march', h, samples, 'Threads', nproc (), 'Targets', samples), 3);
  printf ('%-22s %8d %8d %10.3f %14s\n', '  (march call only)', numel (x), nproc (), t, '-');
  meshdist ('deinit', h);

  [F, x, y, z] = make_icosphere (8);
  V = numel (x);
  samples = spread (V, K);
  h = meshdist ('init', int32 (F - 1), x, y, z);
  clear F x y z
  before = resident_mb ('VmRSS');
  reset_peak ();
  tic;
  D = meshdist ('march', h, samples, 'Threads', nproc (), 'Targets', samples);
  t = toc;
  peak = resident_mb ('VmHWM');
  printf ('%-22s %8d %8d %10.3f %8.0f (+%.0f)\n', 'icosphere 8', V, nproc (), t, peak, ...
          peak - before);
  meshdist ('deinit', h);
  printf ('peak MB: the resident size of the whole host process at its peak during the call;\n');
  printf ('(+n): above the resident size just before it (mesh built, result not yet made)\n');
end

function s = spread (V, K)
  s = 1 + floor ((0:K-1) * (V / K));
end

function t = fastest (call, repeats)
  t = Inf;
  for r = 1:repeats
    tic;
    call ();
    t = min (t, toc);
  end
end

function mb = resident_mb (field)
  mb = NaN;
  if exist ('/proc/self/status', 'file')
    text = fileread ('/proc/self/status');
    kb = str2double (regexp (text, [field ':\s*(\d+)'], 'tokens', 'once'){1});
    mb = kb / 1024;
  end
end

function reset_peak ()
  fid = fopen ('/proc/self/clear_refs', 'w');
  if fid >= 0
    fputs (fid, '5');
    fclose (fid);
  end
end
