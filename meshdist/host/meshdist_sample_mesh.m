function file = meshdist_sample_mesh ()
  % Path of the sample mesh shipped with the toolbox (a bumpy torus, OFF).
  %
  %   file = meshdist_sample_mesh ()
  %
  % The file is bumpy_torus.off: a torus of 3072 vertices with bumps, a
  % closed surface with clear principal axes, for trying the helpers.
  %
  % Example:
  %   [F, x, y, z] = meshdist_read_mesh (meshdist_sample_mesh ());
  %
  % See also meshdist_read_mesh.
  here = fileparts (mfilename ('fullpath'));
  places = {fullfile(here, 'data'), fullfile(fileparts (fileparts (here)), 'examples', 'data')};
  for k = 1:numel (places)
    file = fullfile (places{k}, 'bumpy_torus.off');
    if exist (file, 'file')
      return;
    end
  end
  error ('meshdist:badMeshFile', 'meshdist_sample_mesh: bumpy_torus.off is not installed beside %s', here);
end
