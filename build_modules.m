function build_modules (outdir, varargin)
  % BUILD_MODULES  Build the colslope and meshdist modules with the host's mex.
  %
  %   build_modules                       builds both into the current folder
  %   build_modules (outdir)              builds both into outdir
  %   build_modules (outdir, 'colslope')  builds only the named modules
  %   build_modules (..., 'native')       builds for this machine's processor
  %                                       only (-march=native)
  %
  % Run it from inside GNU Octave or MATLAB. Each module is compiled from
  % its core (<module>/src/*.cpp and <module>/src/*/*.cpp, or <module>/core/*.cpp),
  % its gateway (<module>/mex/*.cpp) and thread_team/src/*.cpp. The flags come from
  % cmake/numeric_flags.txt, the list the CMake build reads as well: by
  % default every unit is built for the baseline instruction set and the
  % kernel units named *_avx2.cpp and *_avx512.cpp for theirs, so one build
  % runs on every x86-64 processor and picks its kernels when it runs.
  % Floating-point contraction stays off: the modules promise results bit for
  % bit as their sums are written.
  root = fileparts (mfilename ('fullpath'));
  if nargin < 1 || isempty (outdir)
    outdir = pwd ();
  end
  native = any (strcmp (varargin, 'native'));
  varargin = varargin(~strcmp (varargin, 'native'));
  modules = {'colslope', 'meshdist'};
  if ~isempty (varargin)
    modules = varargin;
  end
  if ~exist (outdir, 'dir')
    mkdir (outdir);
  end
  flags = readFlags (fullfile (root, 'cmake', 'numeric_flags.txt'));

  for i = 1:numel (modules)
    name = modules{i};
    [sources, includeDirs] = moduleSources (root, name);
    fprintf ('build_modules: building %s\n', name);
    buildModule (sources, includeDirs, outdir, name, flags, native);
  end
end

% The units of one module and the folders its includes are found in: the
% public face (include/) and everything under src/ (or a flat core/), the
% gateway, and the team-start check every core links.
function [sources, includeDirs] = moduleSources (root, name)
  team = fullfile (root, 'thread_team');
  coreDir = fullfile (root, name, 'src');
  if exist (coreDir, 'dir')
    listing = dir (coreDir);
    subfolders = {listing([listing.isdir] & ~ismember ({listing.name}, {'.', '..'})).name};
    coreFiles = cppFiles (coreDir);
    for k = 1:numel (subfolders)
      coreFiles = [coreFiles, cppFiles(fullfile (coreDir, subfolders{k}))];
    end
  else
    coreDir = fullfile (root, name, 'core');
    coreFiles = cppFiles (coreDir);
  end
  sources = [coreFiles, cppFiles(fullfile (root, name, 'mex')), cppFiles(fullfile (team, 'src'))];
  includeDirs = {fullfile(root, name, 'include'), coreDir, fullfile(team, 'include')};
end

function files = cppFiles (folder)
  listing = dir (fullfile (folder, '*.cpp'));
  names = sort ({listing.name});
  files = cellfun (@(n) fullfile (folder, n), names, 'UniformOutput', false);
end

% The "key: flags" lines of the shared list, as a struct of cell arrays.
function flags = readFlags (file)
  flags = struct ();
  lines = strsplit (fileread (file), sprintf ('\n'));
  for k = 1:numel (lines)
    tokens = regexp (lines{k}, '^([a-z0-9]+):(.*)$', 'tokens', 'once');
    if ~isempty (tokens)
      words = strsplit (strtrim (tokens{2}), ' ');
      flags.(tokens{1}) = words(~cellfun (@isempty, words));
    end
  end
  for key = {'common', 'native', 'avx2', 'avx512', 'openmp'}
    if ~isfield (flags, key{1})
      error ('build_modules: %s has no "%s:" line', file, key{1});
    end
  end
end

% Flags of one unit: the common ones, the native ones if asked for, and the
% instruction set's of a kernel unit named after it.
function unit = unitFlags (source, flags, native)
  unit = flags.common;
  if native
    unit = [unit, flags.native];
  end
  [~, stem] = fileparts (source);
  suffix = regexp (stem, '_(avx2|avx512)$', 'tokens', 'once');
  if ~isempty (suffix)
    unit = [unit, flags.(suffix{1})];
  end
  unit = [unit, flags.openmp];
end

% Every unit is compiled on its own (its flags differ), then all are linked.
function buildModule (sources, includeDirs, outdir, name, flags, native)
  inOctave = exist ('OCTAVE_VERSION', 'builtin') ~= 0;
  includes = cellfun (@(d) ['-I' d], includeDirs, 'UniformOutput', false);
  if ~inOctave && ispc ()
    buildWithMsvc (sources, includes, outdir, name);
    return;
  end
  objdir = tempname ();
  mkdir (objdir);
  cleanup = onCleanup (@() removeFolder (objdir));
  objects = cell (1, numel (sources));
  for k = 1:numel (sources)
    [~, stem] = fileparts (sources{k});
    objects{k} = fullfile (objdir, [stem '.o']);
    unit = unitFlags (sources{k}, flags, native);
    if inOctave
      % mkoctfile takes the word after flags such as -fopenmp or -std= as
      % their value: the source goes first.
      mex (sources{k}, '-c', '-o', objects{k}, '-std=c++17', unit{:}, includes{:});
    else
      mex ('-c', ['CXXFLAGS=$CXXFLAGS -std=c++17 ' strjoin(unit, ' ')], includes{:}, ...
           '-outdir', objdir, sources{k});
    end
  end
  if inOctave
    mex (objects{:}, '-o', fullfile (outdir, name), flags.openmp{:}, '-Wl,-Bsymbolic');
  else
    mex (['LDFLAGS=$LDFLAGS ' strjoin(flags.openmp, ' ')], '-outdir', outdir, '-output', name, ...
         objects{:});
  end
end

% MATLAB with Microsoft's compiler: the list's flags are GCC's. Without GCC's
% processor check the modules run the baseline kernels, so one command does.
function buildWithMsvc (sources, includes, outdir, name)
  compile = '/std:c++17 /O2 /fp:precise /openmp';
  mex ('-largeArrayDims', ['COMPFLAGS=$COMPFLAGS ' compile], includes{:}, '-outdir', outdir, ...
       '-output', name, sources{:});
end

function removeFolder (folder)
  if exist (folder, 'dir')
    if exist ('OCTAVE_VERSION', 'builtin') ~= 0
      confirm_recursive_rmdir (false, 'local');
    end
    rmdir (folder, 's');
  end
end
