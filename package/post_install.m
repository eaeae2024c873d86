function post_install (desc)
  % Puts the modules' help files beside the modules themselves, so that
  % "help meshdist" finds them and no comment-only file can shadow a module.
  modules = dir (fullfile (desc.archprefix, '*', 'meshdist.mex'));
  if isempty (modules)
    error ('meshdist: the built modules were not installed under %s', desc.archprefix);
  end
  target = modules(1).folder;
  for name = {'meshdist.m', 'colslope.m'}
    copyfile (fullfile ('src', 'help', name{1}), target);
  end
end
