## Threads the OpenMP runtime cannot start (a stack size it cannot use, an
## address space with no room for stacks) end neither host session: a
## threaded march and a colslope call on several threads either run or raise
## their module's out-of-memory error, and the mesh stays usable. Every case
## runs in a host of its own, since the failure being guarded against ends it.

## Runs code in a fresh octave-cli with the modules on its path and the
## given environment; returns its exit status and output.
%!function [status, out] = run_host (environment, code)
%!  octave = fullfile (OCTAVE_HOME (), 'bin', 'octave-cli');
%!  dirs = {fileparts(which ('meshdist')), fileparts(which ('colslope'))};
%!  command = sprintf ('env %s OCTAVE_HISTFILE=/dev/null timeout 120 "%s" --no-gui --norc --path "%s" --path "%s" --eval ''%s'' 2>&1', ...
%!                     environment, octave, dirs{1}, dirs{2}, code);
%!  [status, out] = system (command);
%!endfunction

## The host's answer for one module's call: "ran", or identifier|message.
%!function outcome = line_after (out, tag)
%!  outcome = regexp (out, [tag ': ([^\n]*)'], 'tokens', 'once');
%!  if isempty (outcome)
%!    outcome = '';
%!  else
%!    outcome = outcome{1};
%!  end
%!endfunction

## Every call of the code below: a threaded march, the same march on the
## calling thread afterwards, colslope on several threads; `prepare` runs
## after the modules are loaded and before the threaded calls.
%!function code = calls_code (prepare)
%!  code = [ ...
%!    'h = meshdist ("init", int32 ([0 1 2; 0 2 3]), [0;1;1;0], [0;0;1;1], [0;0;0;0]); ' ...
%!    'try, colslope (); catch, end; ' prepare ...
%!    'try, D = meshdist ("march", h, [1 2 3 4], "Threads", 4); printf ("march: ran %d\n", isequal (D(1,:), [0 1 sqrt(2) 1])); ' ...
%!    'catch e, printf ("march: %s|%s\n", e.identifier, e.message); end; ' ...
%!    'try, S = colslope (2, 3, 1); printf ("colslope: ran %d\n", S == 3 + 2^-51); ' ...
%!    'catch e, printf ("colslope: %s|%s\n", e.identifier, e.message); end; ' ...
%!    'system (sprintf ("prlimit --pid %d --as=unlimited: 2>/dev/null", getpid ())); ' ...
%!    'D = meshdist ("march", h, [1 2 3 4]); printf ("mesh: %d\n", isequal (D(1,:), [0 1 sqrt(2) 1])); ' ...
%!    'meshdist ("deinit", h); printf ("survived\n");'];
%!endfunction

%!function check_outcomes (out, setting, mustFail)
%!  ## The march runs on min(Threads, maps, processors) threads, colslope on
%!  ## OMP_NUM_THREADS; a team of one starts no thread and always runs.
%!  marchThreads = min (4, nproc ());
%!  expected = {sprintf('meshdist:outOfMemory|meshdist: Out of memory for the threads of a march: %d threads could not be started (see OMP_STACKSIZE and ulimit -v)', marchThreads), ...
%!              'colslope:outOfMemory|colslope: Out of memory for the threads: 4 threads could not be started (see OMP_STACKSIZE and ulimit -v)'};
%!  if marchThreads < 2
%!    expected{1} = 'ran 1';
%!  end
%!  outcomes = {line_after(out, 'march'), line_after(out, 'colslope')};
%!  for k = 1:2
%!    if mustFail
%!      assert (outcomes{k}, expected{k}, setting);
%!    else
%!      ## Where the stacks can be had after all, the call runs and is right.
%!      assert (any (strcmp (outcomes{k}, {'ran 1', expected{k}})), sprintf ('%s: %s', setting, outcomes{k}));
%!    end
%!  end
%!  assert (line_after (out, 'mesh'), '1', setting);
%!  assert (! isempty (strfind (out, 'survived')), setting);
%!endfunction

%!test
%! ## Stack sizes the runtime cannot use: too small for the host's
%! ## thread-local data, or too large for any address space.
%! for setting = {'OMP_STACKSIZE=16K', 'OMP_STACKSIZE=64K', 'OMP_STACKSIZE=100G', 'GOMP_STACKSIZE=100G'}
%!   [status, out] = run_host (['OMP_NUM_THREADS=4 ' setting{1}], calls_code (''));
%!   assert (status, 0, sprintf ('%s:\n%s', setting{1}, out));
%!   check_outcomes (out, setting{1}, false);
%! end

%!test
%! ## An address space capped a little above the host's own size (as
%! ## `ulimit -v` does): no room for the threads' stacks. The cap comes once
%! ## the modules are loaded, so it is the threads that do not fit.
%! [status, ~] = system ('command -v prlimit');
%! if status != 0
%!   return;   # no prlimit: nothing to cap the address space with
%! end
%! cap = ['t = fileread ("/proc/self/status"); kb = sscanf (regexp (t, "VmSize:\\s*\\d+", "match", "once"), "VmSize: %d"); ' ...
%!        'system (sprintf ("prlimit --pid %d --as=%d:", getpid (), (kb + 2048) * 1024)); '];
%! [status, out] = run_host ('OMP_NUM_THREADS=4', calls_code (cap));
%! assert (status, 0, out);
%! check_outcomes (out, 'address space capped', true);

%!test
%! ## Settings the runtime can use change nothing: both calls run.
%! for setting = {'OMP_STACKSIZE=1M', 'OMP_STACKSIZE=8K'}
%!   [status, out] = run_host (['OMP_NUM_THREADS=4 ' setting{1}], calls_code (''));
%!   assert (status, 0, out);
%!   assert (line_after (out, 'march'), 'ran 1', setting{1});
%!   assert (line_after (out, 'colslope'), 'ran 1', setting{1});
%! end
