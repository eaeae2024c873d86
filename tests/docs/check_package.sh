#!/usr/bin/env bash
# Makes the Octave package, installs it with pkg into a temporary prefix
# (compiling both modules with the host's own mkoctfile), loads it in a
# fresh session, and runs the blocks of the README and docs/ and every help
# example after its "pkg load" line.
set -euo pipefail
root="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export OCTAVE_HISTFILE=/dev/null
tarball="$(bash "$root/scripts/make_package.sh" "$work/dist")"
cd "$work"
octave-cli --no-gui --norc --no-history --silent --eval "
  addpath ('$root/package');
  path_before = getenv ('PATH');
  setenv ('PATH', '$work');   % no make, no mkoctfile
  try
    pre_install (struct ());
    error ('test:notRejected', 'pre_install accepted a machine without make');
  catch err
    assert (err.identifier, 'meshdist:installNeeds');
    assert (! isempty (regexp (err.message, 'needs: make .*; mkoctfile .*liboctave-dev', 'once')), err.message);
  end
  setenv ('PATH', path_before);
  rmpath ('$root/package');
  pkg ('prefix', '$work/packages', '$work/packages');
  pkg ('local_list', '$work/octave_packages');
  pkg ('install', '$tarball');
  pkg load meshdist;
  assert (strncmp (which ('meshdist'), '$work/packages', numel ('$work/packages')));
  assert (strncmp (which ('colslope'), '$work/packages', numel ('$work/packages')));
  text = evalc ('help meshdist');
  assert (! isempty (strfind (text, 'meshdist:badHandle')), 'help meshdist lacks its errors');
  text = evalc ('help colslope');
  assert (! isempty (strfind (text, 'colslope:usage')), 'help colslope lacks its errors');
  found = evalc ('lookfor geodesic');
  for name = {'meshdist_distances', 'meshdist_distance_to_set', 'meshdist_distance_matrix', ...
              'meshdist_farthest_samples', 'meshdist_plot', 'meshdist_isolines'}
    assert (! isempty (strfind (found, name{1})), 'lookfor geodesic misses %s', name{1});
  end
  disp ('package installed and loaded');
"
status=0
bash "$root/tests/docs/check_readme_snippets.sh" "$root" package "$work/octave_packages" || status=1
bash "$root/tests/docs/check_help_examples.sh" "$root" package "$work/octave_packages" || status=1
exit $status
