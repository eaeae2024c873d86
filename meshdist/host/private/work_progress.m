function p = work_progress (p, arg2, total)
  % Progress report of long work: a line in a terminal, a waitbar in a GUI.
  %
  %   p = work_progress ('start', label, total)   begins a report of `total` steps
  %   p = work_progress (p, done)                  `done` of the steps are finished
  %   work_progress (p, 'close')                   ends the report
  %
  % Nothing is shown during the first second, so short work stays quiet.
  % After that, a terminal gets at most one line per second ("label: done of
  % total, ... s left"), and a host running its GUI gets a waitbar instead.
  % Closing prints a last line if any line was printed, and closes the
  % waitbar. Closing is safe from an onCleanup that holds an older copy of p
  % (the waitbar exists from the start, hidden), and safe to repeat.
  if ischar (p)
    if ~strcmp (p, 'start')
      error ('work_progress: the first argument must be ''start'' or a report');
    end
    p = struct ('label', arg2, 'total', total, 'started', tic (), 'printed', -Inf, ...
                'lines', 0, 'bar', []);
    if gui_running ()
      p.bar = waitbar (0, arg2, 'visible', 'off', 'name', arg2);
    end
    return;
  end
  if ischar (arg2)
    if ~strcmp (arg2, 'close')
      error ('work_progress: the second argument must be a step count or ''close''');
    end
    if ~isempty (p.bar) && ishghandle (p.bar)
      delete (p.bar);
    end
    if p.lines > 0
      fprintf ('%s: %d of %d done in %.1f s\n', p.label, p.total, p.total, toc (p.started));
    end
    p.lines = 0;
    return;
  end
  elapsed = toc (p.started);
  % The last step is reported by the closing line alone.
  if elapsed < 1 || elapsed - p.printed < 1 || arg2 >= p.total
    return;
  end
  p.printed = elapsed;
  fraction = arg2 / max (p.total, 1);
  if ~isempty (p.bar)
    if ishghandle (p.bar)
      set (p.bar, 'visible', 'on');
      waitbar (fraction, p.bar);
      drawnow ();
    end
  else
    left = elapsed * (1 - fraction) / max (fraction, eps);
    if left < 0.5
      estimate = 'under a second left';
    else
      estimate = sprintf ('about %.0f s left', left);
    end
    fprintf ('%s: %d of %d done, %.0f s so far, %s\n', p.label, arg2, p.total, elapsed, estimate);
    if exist ('OCTAVE_VERSION', 'builtin')
      fflush (stdout);
    end
    p.lines = p.lines + 1;
  end
end

function yes = gui_running ()
  if exist ('isguirunning', 'builtin') || exist ('isguirunning', 'file')
    yes = isguirunning ();
  else
    yes = usejava ('desktop');
  end
end
