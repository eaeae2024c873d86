function make_bumpy_torus (file)
  % Writes the sample mesh bumpy_torus.off (a torus with bumps).
  %
  % make_bumpy_torus (file)
  %
  % Writes the sample mesh shipped with the demonstration: a torus (tube
  % radius 0.35 around a circle of radius 1) with bumps on its tube, as an
  % OFF file with 0-based faces. Default file: bumpy_torus.off next to this
  % script.
  if nargin < 1
    file = fullfile (fileparts (mfilename ('fullpath')), 'bumpy_torus.off');
  end
  around = 96;   % steps along the big circle
  tube = 32;     % steps around the tube
  [i, j] = ndgrid (0:around-1, 0:tube-1);
  theta = 2 * pi * i(:) / around;
  phi = 2 * pi * j(:) / tube;
  r = 0.35 * (1 + 0.18 * sin (5 * theta) .* sin (3 * phi));
  x = (1 + r .* cos (phi)) .* cos (theta);
  y = (1 + r .* cos (phi)) .* sin (theta);
  z = r .* sin (phi);

  % Vertex (i, j) is number i + around*j (0-based); each quad cut in two.
  i1 = mod (i(:) + 1, around);
  j1 = mod (j(:) + 1, tube);
  v00 = i(:) + around * j(:);
  v10 = i1 + around * j(:);
  v01 = i(:) + around * j1;
  v11 = i1 + around * j1;
  F = [v00 v10 v11; v00 v11 v01];

  fid = fopen (file, 'w');
  if fid < 0
    error ('make_bumpy_torus: cannot write %s', file);
  end
  closer = onCleanup (@() fclose (fid));
  fprintf (fid, 'OFF\n# bumpy torus: tube radius 0.35 with five-by-three bumps around a unit circle\n');
  fprintf (fid, '%d %d 0\n', numel (x), size (F, 1));
  fprintf (fid, '%.9f %.9f %.9f\n', [x y z]');
  fprintf (fid, '3 %d %d %d\n', F');
end
