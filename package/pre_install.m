function pre_install (desc)
  % The modules are compiled when the package is installed: say plainly
  % what is missing before the build fails with a shell's "not found".
  missing = {};
  if system ('command -v make > /dev/null 2>&1') ~= 0
    missing{end+1} = 'make (the build runs package/Makefile)';
  end
  headers = fullfile (__octave_config_info__ ('octincludedir'), 'mex.h');
  [status, compiler] = system ('mkoctfile -p CXX 2> /dev/null');
  if status ~= 0 || ~exist (headers, 'file')
    missing{end+1} = 'mkoctfile and the Octave headers (mex.h)';
  elseif system (sprintf ('command -v %s > /dev/null 2>&1', strtok (compiler))) ~= 0
    missing{end+1} = sprintf ('the C++ compiler %s', strtrim (compiler));
  end
  if ~isempty (missing)
    error ('meshdist:installNeeds', ...
           ['pkg install meshdist compiles two modules and needs: %s. On Debian or Ubuntu: ' ...
            'sudo apt-get install make g++ liboctave-dev'], strjoin (missing, '; '));
  end
end
