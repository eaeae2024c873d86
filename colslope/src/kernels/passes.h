// The two passes, each one parallel region over the units of its output:
// the unit's entries for the residual with its weights, and for the gradient.
// Included only inside a kernel unit's anonymous namespace, after
// work_units.h (see kernel_unit.h).

template <class Pass>
void runPass(const PanelSpace& panels, const Pass& pass) {
  if (pass.columns <= 0) return;
#pragma omp parallel num_threads(panels.threads)
  runShare(panels, pass, omp_get_thread_num(), omp_get_num_threads());
}

void runResidualPass(const PanelSpace& panels, double* residual, double* weights, int64_t m,
                     int64_t n, const double* a, const double* b, const double* c) {
  if (m < 0) m = 0;
  runPass(panels, ResidualPass{residual, c, a, b, weights, m, m, n});
}

void runGradientPass(const PanelSpace& panels, const double* residual, const double* weights,
                     double* s, int64_t m, int64_t n, const double* a) {
  if (n < 0) n = 0;
  runPass(panels, GradientPass{s, residual, a, weights, m, n, m, false});
}
