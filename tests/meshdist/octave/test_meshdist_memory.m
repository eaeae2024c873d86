## Memory of the meshdist module: repeated init/march/deinit and unloading the
## module with meshes alive must not make the process grow, and running out
## of memory while building a mesh is a host error, not the end of the session.

## Resident memory of this process in MB (Linux).
%!function mb = resident_mb ()
%!  status = fileread ('/proc/self/status');
%!  mb = str2double (regexp (status, 'VmRSS:\s*(\d+)', 'tokens', 'once'){1}) / 1024;
%!endfunction

%!function mb = address_space_mb ()
%!  status = fileread ('/proc/self/status');
%!  mb = str2double (regexp (status, 'VmSize:\s*(\d+)', 'tokens', 'once'){1}) / 1024;
%!endfunction

%!shared F, x, y, z, slack_mb
%! [F, x, y, z] = make_jittered_grid (317, 0.3, 1);   # 100489 vertices
%! F = int32 (F - 1);
%! slack_mb = 20;     # allocator noise; one mesh of this size is far bigger

%!test
%! ## One live mesh is far bigger than the slack, so a leak of one mesh per
%! ## round below could not hide in it.
%! before = resident_mb ();
%! h = meshdist ('init', F, x, y, z);
%! held = resident_mb () - before;
%! meshdist ('deinit', h);
%! assert (held > 2 * slack_mb, sprintf ('one mesh holds only %.1f MB', held));

%!test
%! ## A loop of init / march / deinit does not grow the process.
%! for round = 1:2     # warm-up: the allocator settles
%!   h = meshdist ('init', F, x, y, z);
%!   D = meshdist ('march', h, [1 50000]);
%!   meshdist ('deinit', h);
%! end
%! start = resident_mb ();
%! for round = 1:6
%!   h = meshdist ('init', F, x, y, z);
%!   D = meshdist ('march', h, [1 50000]);
%!   D = meshdist ('march', h, [0; 9999999 * ones(numel (x) - 1, 1)]);
%!   meshdist ('deinit', h);
%! end
%! growth = resident_mb () - start;
%! assert (growth < slack_mb, sprintf ('grew by %.1f MB over 6 rounds', growth));

%!test
%! ## Meshes alive when the module is cleared are released with it, and their
%! ## handles are refused afterwards.
%! h = meshdist ('init', F, x, y, z);
%! clear meshdist
%! start = resident_mb ();
%! for round = 1:3
%!   a = meshdist ('init', F, x, y, z);
%!   b = meshdist ('init', F, x, y, z);
%!   clear meshdist
%! end
%! growth = resident_mb () - start;
%! assert (growth < slack_mb, sprintf ('grew by %.1f MB over 3 rounds of 2 meshes', growth));
%! for old = {h, a, b}
%!   try
%!     meshdist ('march', old{1}, 1);
%!     error ('test:notRejected', 'a handle from before clear was accepted');
%!   catch err
%!     assert (err.identifier, 'meshdist:badHandle');
%!     assert (! isempty (strfind (err.message, 'names no live mesh')));
%!   end
%! end
%! ## The reloaded module works.
%! c = meshdist ('init', F, x, y, z);
%! assert (meshdist ('march', c, 1)(1), 0);
%! meshdist ('deinit', c);

%!test
%! ## A result too big for the host: an error, and the mesh stays usable.
%! h = meshdist ('init', F, x, y, z);
%! try
%!   meshdist ('march', h, ones (1, 1e7));   # 100489-by-1e7 doubles: 8 TB
%!   error ('test:notRejected', 'an 8 TB result was made');
%! catch err
%!   assert (err.identifier, 'meshdist:outOfMemory');
%!   assert (strncmp (err.message, 'meshdist: Out of memory', 23), err.message);
%! end
%! assert (meshdist ('march', h, 1)(1), 0);
%! meshdist ('deinit', h);

%!test
%! ## Out of memory while building: a host error naming the array that could
%! ## not be obtained; the session goes on and nothing of the mesh is kept.
%! ## The process's address space is capped just above its current size.
%! [status, ~] = system ('prlimit --version');
%! if status ~= 0
%!   warning ('prlimit is not available: the out-of-memory test is skipped');
%!   return;
%! end
%! many = zeros (1e7, 3, 'int32');   # ten million faces: 120 MB of triangles
%! many(:, 2) = 1;
%! many(:, 3) = 2;
%! vertices = zeros (5e6, 1);        # five million vertices: 40 MB per coordinate
%! meshdist ('deinit', uint64 (0));  # loaded before the cap
%! pid = getpid ();
%! cap = @(mb) system (sprintf ('prlimit --pid %d --as=%d:', pid, round (mb * 1024 * 1024)));
%! messages = {};
%! unwind_protect
%!   cap (address_space_mb () + 4);
%!   try
%!     meshdist ('init', many, [0 1 0], [0 0 1], [0 0 0]);
%!   catch err
%!     messages{end+1} = [err.identifier ' ' err.message];
%!   end
%!   try
%!     meshdist ('init', int32 ([0 1 2]), vertices, vertices, vertices);
%!   catch err
%!     messages{end+1} = [err.identifier ' ' err.message];
%!   end
%! unwind_protect_cleanup
%!   system (sprintf ('prlimit --pid %d --as=unlimited:', pid));
%! end_unwind_protect
%! assert (messages, {'meshdist:outOfMemory meshdist: Out of memory for triangles', ...
%!                    'meshdist:outOfMemory meshdist: Out of memory for vertiexes'});
%! h = meshdist ('init', F, x, y, z);
%! assert (meshdist ('march', h, 1)(1), 0);
%! meshdist ('deinit', h);

%!test
%! ## Every block the module obtains in a call is covered, from the source
%! ## list to the result matrix: under address-space caps from a little to
%! ## plenty above the process's size, a march either succeeds, fails with
%! ## meshdist:outOfMemory (before it returns), or fails with the host's own
%! ## Octave:bad-alloc (the host could not take the result over afterwards);
%! ## the session and the mesh go on in every case.
%! [status, ~] = system ('prlimit --version');
%! if status ~= 0
%!   return;   # no prlimit: nothing to cap the address space with
%! end
%! h = meshdist ('init', int32 ([0 1 2]), [0;1;0], [0;0;1], [0;0;0]);
%! sources = ones (1, 2e6);           # 8 MB of source indices, 48 MB of result
%! pid = getpid ();
%! seen = {};
%! for extra_mb = [1 4 16 30 52 60 70 200]
%!   D = [];
%!   unwind_protect
%!     system (sprintf ('prlimit --pid %d --as=%d:', pid, round ((address_space_mb () + extra_mb) * 1024 * 1024)));
%!     try
%!       D = meshdist ('march', h, sources);
%!       outcome = 'ok';
%!     catch err
%!       outcome = err.identifier;
%!       if strcmp (outcome, 'meshdist:outOfMemory')
%!         assert (strncmp (err.message, 'meshdist: Out of memory', 23), err.message);
%!       end
%!     end
%!   unwind_protect_cleanup
%!     system (sprintf ('prlimit --pid %d --as=unlimited:', pid));
%!   end_unwind_protect
%!   assert (any (strcmp (outcome, {'ok', 'meshdist:outOfMemory', 'Octave:bad-alloc'})), outcome);
%!   if strcmp (outcome, 'ok')
%!     assert (size (D), [3 2e6]);
%!   end
%!   seen{end+1} = outcome;
%!   clear D;
%!   assert (meshdist ('march', h, 2), [1; 0; sqrt(2)]);
%! end
%! ## The smallest cap leaves no room for the source list, the largest room
%! ## for everything.
%! assert (seen{1}, 'meshdist:outOfMemory');
%! assert (seen{end}, 'ok');
%! meshdist ('deinit', h);
