// colslope's two passes side by side with the host's vectorised expression
//   R = C*A - B; w = 1./sqrt(sum(R.^2,1)); S = (R.*w)*A';
// reproduced step by step as the host runs it: the two products on OpenBLAS,
// every element-wise step a single-threaded loop into a fresh array. A third
// entry times the two OpenBLAS products alone, the floor of any such
// expression. Each runs with all cores and with one thread (OpenMP and
// OpenBLAS thread counts set here, through omp_set_num_threads and
// openblas_set_num_threads).
//
// COLSLOPE_BENCHMARK_THREADS=n uses n threads in place of all cores; a list
// (COLSLOPE_BENCHMARK_THREADS=15,11,7,2) runs each count in turn.
//
// Before the runs, the one-core peak of separate vector multiplications and
// additions is measured on the running processor (multiply_add_peak.cpp); the
// summary gives every one-thread colslope rate as a share of it.
//
// Flop count: 4*M^2*N per call (2*M^2*N multiplications and as many additions).
//
// "colslope" is the public entry (colslope/colslope.h) as the module calls
// it. "colslope_two_passes" tests internal headers of the core
// (colslope/src: colslope_passes.h, scratch.h): the same call with the two
// passes run one after the other where the entry would sweep once; the
// summary names the kernel variant from kernel_variants.h.
#include <benchmark/benchmark.h>
#include <cblas.h>
#include <omp.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "colslope/colslope.h"
#include "colslope_passes.h"
#include "kernel_variants.h"
#include "multiply_add_peak.h"
#include "scratch.h"

namespace {

using colslope::kernelVariantName;

struct SizeCase {
  int64_t m;
  int64_t n;
};

const SizeCase SIZE_CASES[] = {{32, 100000}, {128, 10000}, {500, 5000},
                               {1000, 1000}, {2000, 2000}, {4000, 4000}};

enum Contender {
  COLSLOPE = 0,
  HOST_EXPRESSION = 1,
  BLAS_PRODUCTS = 2,
  COLSLOPE_TWO_PASSES = 3,
  CONTENDER_COUNT = 4
};
const char* const CONTENDER_NAMES[] = {"colslope", "host_expression", "blas_products",
                                       "colslope_two_passes"};

struct Problem {
  int64_t m = 0, n = 0;
  std::vector<double> c, a, b;
};

Problem& problemFor(const SizeCase& size) {
  static std::map<std::pair<int64_t, int64_t>, Problem> problems;
  Problem& p = problems[{size.m, size.n}];
  if (p.m == 0) {
    std::mt19937_64 gen(12345);
    std::normal_distribution<double> normal;
    p.m = size.m;
    p.n = size.n;
    p.c.resize(size.m * size.m);
    p.a.resize(size.m * size.n);
    p.b.resize(size.m * size.n);
    for (auto* v : {&p.c, &p.a, &p.b})
      for (double& x : *v) x = normal(gen);
  }
  return p;
}

std::unique_ptr<double[]> freshArray(int64_t count) {
  return std::unique_ptr<double[]>(new double[static_cast<size_t>(count > 0 ? count : 1)]);
}

// One call of colslope as the module makes it (the runtime's default team,
// set by the caller), or, with twoPasses, the same call with the passes one
// after the other even where the entry sweeps once (small M).
void runColslope(const Problem& p, double* s, bool twoPasses) {
  if (!twoPasses) {
    if (colslope::computeColslope(p.c.data(), p.a.data(), p.b.data(), p.m, p.n, s) !=
        colslope::Status::OK)
      std::abort();
    return;
  }
  colslope::ScratchArray weights = colslope::obtainScratch(static_cast<size_t>(p.n) + 1);
  colslope::ScratchArray residual = colslope::obtainScratch(static_cast<size_t>(p.m * p.n) + 1);
  const colslope::KernelPanels panels =
      colslope::obtainKernelPanels(omp_get_max_threads(), p.m, p.n);
  if (!weights || !residual || !panels) std::abort();
  colslope::computeResidualAndWeights(panels, residual.get(), weights.get(), p.m, p.n, p.a.data(),
                                      p.b.data(), p.c.data());
  colslope::computeGradient(panels, residual.get(), weights.get(), s, p.m, p.n, p.a.data());
}

void runHostExpression(const Problem& p, double* s, bool productsOnly) {
  const int m = static_cast<int>(p.m), n = static_cast<int>(p.n);
  const int64_t count = p.m * p.n;
  auto product = freshArray(count);  // C*A
  cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, m, n, m, 1.0, p.c.data(), m, p.a.data(),
              m, 0.0, product.get(), m);
  if (productsOnly) {
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasTrans, m, m, n, 1.0, product.get(), m,
                p.a.data(), m, 0.0, s, m);
    return;
  }
  auto r = freshArray(count);  // R = C*A - B
  for (int64_t e = 0; e < count; ++e) r[e] = product[e] - p.b[e];
  product.reset();
  auto squares = freshArray(count);  // R.^2
  for (int64_t e = 0; e < count; ++e) squares[e] = r[e] * r[e];
  auto w = freshArray(p.n);  // sum(., 1), then sqrt, then 1./
  for (int64_t i = 0; i < p.n; ++i) {
    double sum = 0.0;
    for (int64_t j = 0; j < p.m; ++j) sum += squares[j + p.m * i];
    w[i] = sum;
  }
  squares.reset();
  auto roots = freshArray(p.n);
  for (int64_t i = 0; i < p.n; ++i) roots[i] = std::sqrt(w[i]);
  for (int64_t i = 0; i < p.n; ++i) w[i] = 1.0 / roots[i];
  auto scaled = freshArray(count);  // R.*w
  for (int64_t i = 0; i < p.n; ++i)
    for (int64_t j = 0; j < p.m; ++j) scaled[j + p.m * i] = r[j + p.m * i] * w[i];
  r.reset();
  cblas_dgemm(CblasColMajor, CblasNoTrans, CblasTrans, m, m, n, 1.0, scaled.get(), m, p.a.data(),
              m, 0.0, s, m);
}

// Fastest seconds per call of every (size, threads, contender).
std::map<std::tuple<int, int, int>, double>& fastest() {
  static std::map<std::tuple<int, int, int>, double> table;
  return table;
}

void benchCall(benchmark::State& state, int sizeIndex, int threads, int contender) {
  const Problem& p = problemFor(SIZE_CASES[sizeIndex]);
  omp_set_num_threads(threads);
  openblas_set_num_threads(threads);
  std::vector<double> s(static_cast<size_t>(p.m * p.m));
  double best = 1e300;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (contender == COLSLOPE || contender == COLSLOPE_TWO_PASSES)
      runColslope(p, s.data(), contender == COLSLOPE_TWO_PASSES);
    else
      runHostExpression(p, s.data(), contender == BLAS_PRODUCTS);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (seconds < best) best = seconds;
    benchmark::DoNotOptimize(s.data());
  }
  const double flops = 4.0 * static_cast<double>(p.m) * static_cast<double>(p.m) * p.n;
  state.counters["GFLOP/s"] =
      benchmark::Counter(flops * state.iterations() / 1e9, benchmark::Counter::kIsRate);
  auto key = std::make_tuple(sizeIndex, threads, contender);
  auto found = fastest().find(key);
  if (found == fastest().end() || best < found->second) fastest()[key] = best;
}

void printSummary(const std::vector<int>& threadCounts, double peak, int peakLanes) {
  if (fastest().empty()) return;
  std::printf("\ncolslope summary (fastest call; GFLOP/s counts 4*M^2*N per call; kernels: %s)\n",
              kernelVariantName());
  std::printf("one-core peak of separate multiplies and adds (%d lanes): %.1f GFLOP/s\n", peakLanes,
              peak);
  std::printf("%6s %7s %7s %12s %12s %10s %12s %10s %10s %10s %8s %12s\n", "M", "N", "threads",
              "colslope ms", "host ms", "host/cols", "products ms", "prod/cols", "cols GF/s",
              "host GF/s", "of peak", "2 passes ms");
  for (int t : threadCounts) {
    for (int i = 0; i < static_cast<int>(std::size(SIZE_CASES)); ++i) {
      auto get = [&](int contender) {
        auto it = fastest().find(std::make_tuple(i, t, contender));
        return it == fastest().end() ? 0.0 : it->second;
      };
      const double cols = get(COLSLOPE), host = get(HOST_EXPRESSION), prod = get(BLAS_PRODUCTS);
      const double passes = get(COLSLOPE_TWO_PASSES);
      if (cols == 0.0 && host == 0.0 && prod == 0.0 && passes == 0.0) continue;
      const SizeCase& sz = SIZE_CASES[i];
      const double gflop = 4.0 * double(sz.m) * double(sz.m) * double(sz.n) / 1e9;
      auto cell = [](double value, const char* format, bool measured) {
        char text[32];
        if (!measured) return std::string("-");
        std::snprintf(text, sizeof text, format, value);
        return std::string(text);
      };
      std::printf("%6lld %7lld %7d %12s %12s %10s %12s %10s %10s %10s %8s %12s\n",
                  (long long)sz.m, (long long)sz.n, t, cell(cols * 1e3, "%.3f", cols > 0).c_str(),
                  cell(host * 1e3, "%.3f", host > 0).c_str(),
                  cell(host / cols, "%.2f", cols > 0 && host > 0).c_str(),
                  cell(prod * 1e3, "%.3f", prod > 0).c_str(),
                  cell(prod / cols, "%.2f", cols > 0 && prod > 0).c_str(),
                  cell(gflop / cols, "%.1f", cols > 0).c_str(),
                  cell(gflop / host, "%.1f", host > 0).c_str(),
                  cell(100.0 * gflop / cols / peak, "%.0f%%", t == 1 && cols > 0 && peak > 0)
                      .c_str(),
                  cell(passes * 1e3, "%.3f", passes > 0).c_str());
    }
  }
  std::printf("\ntargets: all threads host/cols >= 3 for M <= 128 and >= 1.5 at M = N = 2000, 4000,"
              " >= 1 everywhere; one thread host/cols >= 1 everywhere and >= 90%% of peak at"
              " M >= 1000\n");
}

}  // namespace

int main(int argc, char** argv) {
  // COLSLOPE_BENCHMARK_THREADS replaces the all-cores count, e.g. to leave
  // cores free on a shared machine; one thread always runs as well.
  std::vector<int> threadCounts;
  if (const char* text = std::getenv("COLSLOPE_BENCHMARK_THREADS")) {
    for (const char* p = text; *p != '\0';) {
      char* end = nullptr;
      const long count = std::strtol(p, &end, 10);
      if (end == p) break;
      if (count > 1) threadCounts.push_back(static_cast<int>(count));
      p = *end == ',' ? end + 1 : end;
    }
  }
  if (threadCounts.empty()) threadCounts.push_back(omp_get_num_procs());
  threadCounts.push_back(1);
  for (int i = 0; i < static_cast<int>(std::size(SIZE_CASES)); ++i) {
    for (int threads : threadCounts) {
      for (int contender = 0; contender < CONTENDER_COUNT; ++contender) {
        const std::string name = std::string(CONTENDER_NAMES[contender]) + "/M=" +
                                 std::to_string(SIZE_CASES[i].m) + "/N=" +
                                 std::to_string(SIZE_CASES[i].n) + "/threads=" +
                                 std::to_string(threads);
        benchmark::RegisterBenchmark(name.c_str(), benchCall, i, threads, contender)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
  int peakLanes = 0;
  const double peak = measureMultiplyAddPeak(5, &peakLanes);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printSummary(threadCounts, peak, peakLanes);
  return 0;
}
