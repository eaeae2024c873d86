function build_modules (outdir, varargin)
  % BUILD_MODULES  Build the colslope and meshdist modules with the host's mex.
  %
  %   build_modules                     builds both into the current folder
  %   build_modules (outdir)            builds both into outdir
  %   build_modules (outdir, 'colslope') builds only the named modules
  %
  % Run it from inside GNU Octave or MATLAB. Each module is compiled from
  % <module>/core/*.cpp and <module>/mex/*.cpp; a module without gateway
  % sources is skipped with a note. Floating-point contraction stays off:
  % the modules promise results bit for bit as their sums are written.
  root = fileparts (mfilename ('fullpath'));
  if nargin < 1 || isempty (outdir)
    outdir = pwd ();
  end
  modules = {'colslope', 'meshdist'};
  if nargin > 1
    modules = varargin;
  end
  if ~exist (outdir, 'dir')
    mkdir (outdir);
  end
  inOctave = exist ('OCTAVE_VERSION', 'builtin') ~= 0;

  for i = 1:numel (modules)
    name = modules{i};
    coreDir = fullfile (root, name, 'core');
    sources = [cppFiles(coreDir), cppFiles(fullfile (root, name, 'mex'))];
    if isempty (cppFiles (fullfile (root, name, 'mex')))
      fprintf ('build_modules: %s skipped (no gateway sources yet)\n', name);
      continue;
    end
    usesOpenmp = true;  % both modules run parallel loops
    if inOctave
      args = octaveArguments (sources, coreDir, fullfile (outdir, name), usesOpenmp);
    else
      args = matlabArguments (sources, coreDir, outdir, name, usesOpenmp);
    end
    fprintf ('build_modules: building %s\n', name);
    mex (args{:});
  end
end

function files = cppFiles (folder)
  listing = dir (fullfile (folder, '*.cpp'));
  names = sort ({listing.name});
  files = cellfun (@(n) fullfile (folder, n), names, 'UniformOutput', false);
end

% Octave's mex is mkoctfile --mex: sources come first, because mkoctfile takes
% the word after flags such as -fopenmp or -std= as that flag's value.
function args = octaveArguments (sources, coreDir, output, usesOpenmp)
  flags = {'-std=c++17', '-O3', '-march=native', '-ffp-contract=off', '-fno-fast-math', ...
           '-fvisibility=hidden', ['-I' coreDir], '-Wl,-Bsymbolic'};
  if usesOpenmp
    flags{end + 1} = '-fopenmp';
  end
  args = [sources, {'-o', output}, flags];
end

% MATLAB's mex takes compiler and linker flags through its build variables.
function args = matlabArguments (sources, coreDir, outdir, name, usesOpenmp)
  if ispc ()
    compile = '/std:c++17 /O2 /fp:precise';
    if usesOpenmp
      compile = [compile ' /openmp'];
    end
    args = {'-largeArrayDims', ['COMPFLAGS=$COMPFLAGS ' compile]};
  else
    compile = '-std=c++17 -O3 -ffp-contract=off -fno-fast-math -fvisibility=hidden';
    link = '';
    if usesOpenmp
      compile = [compile ' -fopenmp'];
      link = ' -fopenmp';
    end
    args = {'-largeArrayDims', ['CXXFLAGS=$CXXFLAGS ' compile], ['LDFLAGS=$LDFLAGS' link]};
  end
  args = [args, {['-I' coreDir], '-outdir', outdir, '-output', name}, sources];
end
