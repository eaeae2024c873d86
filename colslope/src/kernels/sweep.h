// Both passes of a call: one thread with few rows runs them as one sweep
// over blocks of columns, every other call as the two passes in turn.
// Included only inside a kernel unit's anonymous namespace, after passes.h
// (see kernel_unit.h).

// Both passes in one sweep over blocks of columns: each block's residual and
// weights are made, then every sum of S takes the block's terms, while the
// block is still in cache. Each element of S still adds its terms in
// ascending order from +0.0, one thread per element, so the bits are those of
// the two passes. For small M on one thread, where the two passes would
// stream R and A from memory twice. (With a team, every block costs two
// barriers, and each waits for the slowest thread: on a busy machine that
// loses more than the caches win.)
void runSweep(const PanelSpace& panels, double* residual, double* weights, double* s,
              int64_t m, int64_t n, const double* a, const double* b, const double* c) {
  if (m <= 0 || n <= 0) {
    runResidualPass(panels, residual, weights, m, n, a, b, c);
    runGradientPass(panels, residual, weights, s, m, n, a);
    return;
  }
  // Blocks of about SWEEP_BLOCK_BYTES of the residual, whole stretches.
  int64_t block = SWEEP_BLOCK_BYTES / (8 * m) / DEPTH_BLOCK * DEPTH_BLOCK;
  if (block < DEPTH_BLOCK) block = DEPTH_BLOCK;
#pragma omp parallel num_threads(panels.threads)
  {
    const int me = omp_get_thread_num();
    const int team = omp_get_num_threads();
    for (int64_t l0 = 0; l0 < n; l0 += block) {
      const int64_t count = minLength(block, n - l0);
      const int64_t at = m * l0;
      runShare(panels, ResidualPass{residual + at, c, a + at, b + at, weights + l0, m, m, count},
               me, team);
#pragma omp barrier
      runShare(panels, GradientPass{s, residual + at, a + at, weights + l0, m, count, m, l0 > 0},
               me, team);
#pragma omp barrier
    }
  }
}

void runBothPasses(const PanelSpace& panels, double* residual, double* weights, double* s,
                 int64_t m, int64_t n, const double* a, const double* b, const double* c) {
  if (m <= SWEEP_MAX_ROWS && panels.threads == 1) {
    runSweep(panels, residual, weights, s, m, n, a, b, c);
  } else {
    runResidualPass(panels, residual, weights, m, n, a, b, c);
    runGradientPass(panels, residual, weights, s, m, n, a);
  }
}

