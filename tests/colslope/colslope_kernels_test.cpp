#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "colslope/colslope.h"
#include "colslope_passes.h"
#include "colslope_reference.h"
#include "kernel_variants.h"

namespace colslope {
namespace {

constexpr double UNWRITTEN = -12345.678;  // marks outputs a pass failed to write

struct Problem {
  int64_t m = 0;
  int64_t n = 0;
  std::vector<double> c, a, b;
};

// Entries of mixed sign spread over several binades, so that any change in
// the order of a sum shows in the low bits.
Problem randomProblem(int64_t m, int64_t n, uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-6, 6);
  auto fill = [&](std::vector<double>& v, size_t count) {
    v.resize(count);
    for (double& x : v) x = std::ldexp(mantissa(gen), exponent(gen));
  };
  Problem p;
  p.m = m;
  p.n = n;
  fill(p.c, static_cast<size_t>(m * m));
  fill(p.a, static_cast<size_t>(m * n));
  fill(p.b, static_cast<size_t>(m * n));
  return p;
}

enum class Entry { BOTH, SEPARATE_PASSES };

// Whether a team gets the panels it shares wherever it can use them (at the
// small sizes of these tests, which the caches would hold), or runs as when
// they could not be obtained (each unit packing its own).
enum class SharedPanelUse { WHEREVER_USABLE, WITHHELD };

// When set, runKernels uses this variant's code directly instead of the one
// obtainKernelPanels would choose.
const KernelVariant* directVariant = nullptr;

// Both passes with the variant panels created now would use (the best the
// processor runs, unless a test forced another), through the entry that runs
// both (one sweep for small M) or through the two passes one after the other.
ColslopeResult runKernels(const Problem& p, Entry entry = Entry::BOTH,
                          SharedPanelUse shared = SharedPanelUse::WHEREVER_USABLE) {
  ColslopeResult out;
  out.residual.assign(static_cast<size_t>(p.m * p.n), UNWRITTEN);
  out.weights.assign(static_cast<size_t>(p.n), UNWRITTEN);
  out.s.assign(static_cast<size_t>(p.m * p.m), UNWRITTEN);
  const int threads = omp_get_max_threads();
  const PanelSharing sharing = PanelSharing::WHEREVER_USABLE;
  KernelPanels panels = directVariant == nullptr
                            ? obtainKernelPanels(threads, p.m, p.n, sharing)
                            : obtainKernelPanels(threads, p.m, p.n, *directVariant, sharing);
  if (!panels) {
    ADD_FAILURE() << "no memory for the panels";
    return out;
  }
  if (shared == SharedPanelUse::WITHHELD) {
    panels.space.shared = nullptr;
    panels.space.sharedDoubles = 0;
  }
  if (entry == Entry::BOTH) {
    computeBothPasses(panels, out.residual.data(), out.weights.data(), out.s.data(), p.m, p.n,
                      p.a.data(), p.b.data(), p.c.data());
  } else {
    computeResidualAndWeights(panels, out.residual.data(), out.weights.data(), p.m, p.n,
                              p.a.data(), p.b.data(), p.c.data());
    computeGradient(panels, out.residual.data(), out.weights.data(), out.s.data(), p.m, p.n,
                    p.a.data());
  }
  return out;
}

uint64_t bitsOf(double x) {
  uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

// Index of the first element whose bits differ, or -1.
int64_t firstBitDifference(const std::vector<double>& x, const std::vector<double>& y) {
  if (x.size() != y.size()) return 0;
  for (size_t i = 0; i < x.size(); ++i)
    if (bitsOf(x[i]) != bitsOf(y[i])) return static_cast<int64_t>(i);
  return -1;
}

void expectSameBits(const ColslopeResult& got, const ColslopeResult& want) {
  EXPECT_EQ(firstBitDifference(got.residual, want.residual), -1) << "residual";
  EXPECT_EQ(firstBitDifference(got.weights, want.weights), -1) << "weights";
  EXPECT_EQ(firstBitDifference(got.s, want.s), -1) << "S";
}

TEST(ColslopeKernels, OneByOneRoundsTheWeightedFactorFirst) {
  Problem p{1, 1, {2.0}, {3.0}, {1.0}};
  const ColslopeResult out = runKernels(p);
  EXPECT_EQ(out.residual[0], 5.0);
  EXPECT_EQ(out.weights[0], 0.2);
  // A*w rounds to the double just above 0.6; (A*R)*w would give exactly 3.
  EXPECT_EQ(out.s[0], 3.0 + std::ldexp(1.0, -51));
}

TEST(ColslopeKernels, TwoByTwoPinsTheIndexRoles) {
  // C = [1 2; 3 4], A = [1 1; 0 1], B = 0, column-major.
  Problem p{2, 2, {1, 3, 2, 4}, {1, 0, 1, 1}, {0, 0, 0, 0}};
  const ColslopeResult out = runKernels(p);
  EXPECT_EQ(out.residual, (std::vector<double>{1, 3, 3, 7}));
  const double w0 = 1.0 / std::sqrt(10.0);
  const double w1 = 1.0 / std::sqrt(58.0);
  EXPECT_EQ(out.weights, (std::vector<double>{w0, w1}));
  // S = [w0 + 3*w1, 3*w1; 3*w0 + 7*w1, 7*w1], each term rounded as (A*w)*R.
  const std::vector<double> s{(0.0 + w0 * 1.0) + w1 * 3.0, (0.0 + w0 * 3.0) + w1 * 7.0,
                              (0.0 + (0.0 * w0) * 1.0) + w1 * 3.0,
                              (0.0 + (0.0 * w0) * 3.0) + w1 * 7.0};
  EXPECT_EQ(out.s, s);
}

TEST(ColslopeKernels, NoColumnsGivesZeroGradient) {
  Problem p = randomProblem(5, 0, 1);
  const ColslopeResult out = runKernels(p);
  EXPECT_EQ(out.s, std::vector<double>(25, 0.0));
  for (double x : out.s) EXPECT_FALSE(std::signbit(x));
}

TEST(ColslopeKernels, NoRowsGivesInfiniteWeightsAndEmptyGradient) {
  Problem p = randomProblem(0, 6, 2);
  const ColslopeResult out = runKernels(p);
  EXPECT_EQ(out.weights, std::vector<double>(6, std::numeric_limits<double>::infinity()));
  EXPECT_TRUE(out.s.empty());
}

const KernelVariantId EVERY_VARIANT[] = {KernelVariantId::BASELINE, KernelVariantId::AVX2,
                                         KernelVariantId::AVX512};

}  // namespace

// The AVX-512 shapes compiled for AVX2 (kernels_avx512_shape_avx2.cpp).
extern const KernelVariant AVX512_SHAPE_ON_AVX2_KERNELS;

namespace {

// Runs body once with each variant the processor can run forced, then
// restores the automatic choice; on a processor without AVX-512 but with
// AVX2 also once with the AVX-512 shapes on AVX2. Returns how many ran.
template <class Body>
int forEachRunnableVariant(Body body) {
  int ran = 0;
  for (KernelVariantId id : EVERY_VARIANT) {
    if (!kernelVariantForce(id)) continue;
    SCOPED_TRACE(testing::Message() << "kernel variant " << kernelVariantName());
    body();
    ++ran;
  }
  kernelVariantForce(KernelVariantId::BEST);
  if (!kernelVariantRunnable(KernelVariantId::AVX512) &&
      kernelVariantRunnable(KernelVariantId::AVX2)) {
    SCOPED_TRACE("kernel variant with the AVX-512 shapes on AVX2");
    directVariant = &AVX512_SHAPE_ON_AVX2_KERNELS;
    body();
    directVariant = nullptr;
    ++ran;
  }
  return ran;
}

TEST(ColslopeKernelVariants, OnlyVariantsTheProcessorRunsCanBeForced) {
  const char* best = kernelVariantName();
  EXPECT_TRUE(kernelVariantRunnable(KernelVariantId::BASELINE));
  for (KernelVariantId id : EVERY_VARIANT) {
    const bool runnable = kernelVariantRunnable(id);
    EXPECT_EQ(kernelVariantForce(id), runnable);
    // A refused variant leaves the previous choice in place.
    if (!runnable) {
      EXPECT_STREQ(kernelVariantName(), "baseline");
    }
    kernelVariantForce(KernelVariantId::BASELINE);
  }
  kernelVariantForce(KernelVariantId::BEST);
  EXPECT_STREQ(kernelVariantName(), best);
  // The automatic choice is the widest the processor runs.
  const char* widest = kernelVariantRunnable(KernelVariantId::AVX512) ? "avx512"
                       : kernelVariantRunnable(KernelVariantId::AVX2) ? "avx2"
                                                                      : "baseline";
  EXPECT_STREQ(best, widest);
}

// Each variant's panels follow from its tile (docs/colslope.md gives them as
// the memory of a call): a tile shape chosen wrongly at compile time, for
// instance AVX-512 with the AVX2 tile width, shows here first.
TEST(ColslopeKernelVariants, PanelsPerThreadFollowEachTileShape) {
  EXPECT_EQ(BASELINE_KERNELS.panelDoublesPerThread, 136704);
  EXPECT_EQ(AVX2_KERNELS.panelDoublesPerThread, 142848);
  EXPECT_EQ(AVX512_KERNELS.panelDoublesPerThread, 167936);
  EXPECT_EQ(AVX512_SHAPE_ON_AVX2_KERNELS.panelDoublesPerThread, 167936);
}

// Sizes around the tile edges of every variant (4, 8 and 24 rows; 6 and 8
// columns), the shifted last row tile, the summation stretch (256 terms),
// the row groups (24, 48 and 144 rows), the column blocks (510 and 512
// columns), the sweep's blocks of columns (whole stretches, about 2 MB of
// residual: 4096 columns at M = 64, 512 at M = 509) and its last row count,
// and rows shorter than one vector; primes included. Every variant the
// processor runs must give the bits of plain evaluation, through either entry.
TEST(ColslopeKernels, EveryVariantGivesTheBitsOfPlainEvaluationOnAwkwardSizes) {
  const int64_t sizes[][2] = {{1, 1},    {1, 9},    {9, 1},    {3, 5},     {7, 7},    {8, 8},
                              {8, 13},   {15, 4},   {16, 16},  {17, 29},   {23, 1},   {31, 37},
                              {33, 12},  {47, 25},  {49, 127}, {61, 97},   {97, 200}, {128, 3},
                              {255, 31}, {256, 11}, {257, 13}, {263, 301}, {41, 3001}, {389, 37},
                              {5, 121},  {6, 253},  {20, 257}, {13, 769},  {9, 4500}, {121, 126},
                              {64, 9000}, {509, 600}, {513, 300}, {24, 17},  {25, 9},
                              {145, 520}};
  std::vector<Problem> problems;
  std::vector<ColslopeResult> wanted;
  uint64_t seed = 10;
  for (const auto& size : sizes) {
    problems.push_back(randomProblem(size[0], size[1], ++seed));
    const Problem& p = problems.back();
    wanted.push_back(referenceColslope(p.m, p.n, p.c.data(), p.a.data(), p.b.data()));
  }
  // One thread takes the sweep for small M; all of them the two passes.
  const int allThreads = omp_get_max_threads();
  const int ran = forEachRunnableVariant([&] {
    for (size_t k = 0; k < problems.size(); ++k) {
      const Problem& p = problems[k];
      SCOPED_TRACE(testing::Message() << "M = " << p.m << ", N = " << p.n);
      omp_set_num_threads(1);
      expectSameBits(runKernels(p, Entry::BOTH), wanted[k]);
      omp_set_num_threads(allThreads);
      expectSameBits(runKernels(p, Entry::SEPARATE_PASSES), wanted[k]);
    }
  });
  omp_set_num_threads(allThreads);
  EXPECT_GE(ran, 1);
}

// Thread counts that cut the outputs differently (by columns only, or rows
// as well where there are fewer column tiles than threads), for every
// variant: the bits stay those of one thread.
TEST(ColslopeKernels, SameBitsForEveryThreadCount) {
  const int64_t sizes[][2] = {{37, 1003}, {40, 13000}, {300, 6}, {128, 500}, {1000, 40}};
  const int threadCounts[] = {2, 3, 7, 16};
  const int allThreads = omp_get_max_threads();
  std::vector<Problem> problems;
  for (const auto& size : sizes) problems.push_back(randomProblem(size[0], size[1], 99));
  omp_set_num_threads(1);
  std::vector<ColslopeResult> oneThread;
  for (const Problem& p : problems) {
    oneThread.push_back(runKernels(p));
    expectSameBits(oneThread.back(),
                   referenceColslope(p.m, p.n, p.c.data(), p.a.data(), p.b.data()));
  }
  forEachRunnableVariant([&] {
    for (size_t k = 0; k < problems.size(); ++k) {
      const Problem& p = problems[k];
      SCOPED_TRACE(testing::Message() << "M = " << p.m << ", N = " << p.n);
      for (int threads : threadCounts) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        omp_set_num_threads(threads);
        expectSameBits(runKernels(p), oneThread[k]);
      }
    }
  });
  omp_set_num_threads(allThreads);
}

// From 256 rows on a team of four or more packs both operands once for all its
// threads where they pass the caches (here: wherever it can; a team of two
// packs as one thread does); where
// those panels cannot be obtained each unit packs its own, with the same bits.
// Rows and columns off every tile and row-group edge, a stretch and a half.
TEST(ColslopeKernels, TeamsGiveTheSameBitsWithAndWithoutSharedPanels) {
  const int64_t sizes[][2] = {{256, 300}, {301, 389}, {433, 97}};
  const int allThreads = omp_get_max_threads();
  std::vector<Problem> problems;
  std::vector<ColslopeResult> wanted;
  for (const auto& size : sizes) {
    problems.push_back(randomProblem(size[0], size[1], 17));
    const Problem& p = problems.back();
    wanted.push_back(referenceColslope(p.m, p.n, p.c.data(), p.a.data(), p.b.data()));
  }
  forEachRunnableVariant([&] {
    for (size_t k = 0; k < problems.size(); ++k) {
      const Problem& p = problems[k];
      SCOPED_TRACE(testing::Message() << "M = " << p.m << ", N = " << p.n);
      for (int threads : {2, 4, 5}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        omp_set_num_threads(threads);
        expectSameBits(runKernels(p, Entry::SEPARATE_PASSES, SharedPanelUse::WHEREVER_USABLE),
                       wanted[k]);
        expectSameBits(runKernels(p, Entry::SEPARATE_PASSES, SharedPanelUse::WITHHELD),
                       wanted[k]);
      }
    }
  });
  omp_set_num_threads(allThreads);
}

// One residual element is -1 + (1+2^-30)*(1-2^-30): separately rounded the
// product is 1 and the element exactly 0; a fused multiply-add would leave
// -2^-60. M = 20 takes the vector tiles.
TEST(ColslopeKernels, ProductsAreRoundedBeforeTheyAreAdded) {
  const int64_t m = 20;
  const double eps = std::ldexp(1.0, -30);
  Problem p{m, 1, std::vector<double>(m * m, 0.0), std::vector<double>(m, 0.0),
            std::vector<double>(m, 0.0)};
  p.c[0 + m * 0] = -1.0;
  p.c[0 + m * 1] = 1.0 + eps;
  p.c[1 + m * 0] = 1.0;
  p.a[0] = 1.0;
  p.a[1] = 1.0 - eps;
  const ColslopeResult out = runKernels(p);
  EXPECT_EQ(bitsOf(out.residual[0]), bitsOf(0.0));
  EXPECT_EQ(out.s[0], 0.0);

  const ColslopeResult fused =
      referenceColslope(p.m, p.n, p.c.data(), p.a.data(), p.b.data(), Rounding::FUSED);
  EXPECT_EQ(fused.residual[0], -std::ldexp(1.0, -60));
}

TEST(ColslopeKernels, FusedMultiplyAddWouldChangeRandomResults) {
  const Problem p = randomProblem(40, 30, 7);
  const ColslopeResult out = runKernels(p);
  expectSameBits(out, referenceColslope(p.m, p.n, p.c.data(), p.a.data(), p.b.data()));
  const ColslopeResult fused =
      referenceColslope(p.m, p.n, p.c.data(), p.a.data(), p.b.data(), Rounding::FUSED);
  EXPECT_NE(firstBitDifference(out.residual, fused.residual), -1);
  EXPECT_NE(firstBitDifference(out.s, fused.s), -1);
}

TEST(ColslopeKernels, ZeroResidualColumnMakesEveryElementNaN) {
  Problem p = randomProblem(19, 6, 3);
  // B(:,2) = C*A(:,2) exactly: A(:,2) picks column 0 of C.
  for (int64_t k = 0; k < p.m; ++k) p.a[k + p.m * 2] = k == 0 ? 1.0 : 0.0;
  for (int64_t j = 0; j < p.m; ++j) p.b[j + p.m * 2] = p.c[j];
  const ColslopeResult out = runKernels(p);
  EXPECT_EQ(out.weights[2], std::numeric_limits<double>::infinity());
  for (double x : out.s) EXPECT_TRUE(std::isnan(x));
}

TEST(ColslopeKernels, OverflowingColumnGetsWeightZeroAndContributesNothing) {
  Problem p = randomProblem(18, 4, 4);
  for (int64_t j = 0; j < p.m; ++j) p.b[j + p.m * 1] = 1e200;
  const ColslopeResult out = runKernels(p);
  EXPECT_EQ(out.weights[1], 0.0);

  // The same problem without column 1 gives the same gradient.
  Problem rest = p;
  rest.n = 3;
  for (auto* v : {&rest.a, &rest.b}) v->erase(v->begin() + p.m, v->begin() + 2 * p.m);
  expectSameBits(ColslopeResult{{}, {}, runKernels(rest).s}, ColslopeResult{{}, {}, out.s});
}

TEST(ColslopeKernels, UnderflowingColumnMakesTheGradientNonFinite) {
  Problem p = randomProblem(17, 3, 5);
  // Residual column 0 equals -B(:,0), whose squares underflow to zero.
  for (int64_t k = 0; k < p.m; ++k) p.a[k] = 0.0;
  for (int64_t j = 0; j < p.m; ++j) p.b[j] = 1e-170;
  const ColslopeResult out = runKernels(p);
  EXPECT_EQ(out.weights[0], std::numeric_limits<double>::infinity());
  for (double x : out.s) EXPECT_FALSE(std::isfinite(x));
}


// The public entry with an explicit team size gives the bits of the
// runtime's default team, and those of plain evaluation, whatever the
// default is; sizes take the sweep (one thread, few rows) and the two passes.
TEST(ColslopeEntry, ExplicitThreadCountsGiveTheBitsOfTheDefaultTeam) {
  const int64_t sizes[][2] = {{37, 1003}, {300, 6}, {600, 50}};
  const int threadCounts[] = {1, 2, 3, 7, 16};
  const int allThreads = omp_get_max_threads();
  for (const auto& size : sizes) {
    const Problem p = randomProblem(size[0], size[1], 5);
    SCOPED_TRACE(testing::Message() << "M = " << p.m << ", N = " << p.n);
    const std::vector<double> want =
        referenceColslope(p.m, p.n, p.c.data(), p.a.data(), p.b.data()).s;
    for (int runtimeDefault : {1, allThreads}) {
      omp_set_num_threads(runtimeDefault);
      for (int threads : threadCounts) {
        SCOPED_TRACE(testing::Message() << threads << " threads, default " << runtimeDefault);
        EXPECT_EQ(teamSize(threads), threads);
        std::vector<double> s(static_cast<size_t>(p.m * p.m), UNWRITTEN);
        ASSERT_EQ(computeColslope(p.c.data(), p.a.data(), p.b.data(), p.m, p.n, s.data(), threads),
                  Status::OK);
        EXPECT_EQ(firstBitDifference(s, want), -1);
      }
      EXPECT_EQ(teamSize(0), runtimeDefault);
      std::vector<double> s(static_cast<size_t>(p.m * p.m), UNWRITTEN);
      ASSERT_EQ(computeColslope(p.c.data(), p.a.data(), p.b.data(), p.m, p.n, s.data()),
                Status::OK);
      EXPECT_EQ(firstBitDifference(s, want), -1);
    }
  }
  omp_set_num_threads(allThreads);
}

// Empty problems need no residual (and no weights without columns): the
// entry runs on without that scratch.
TEST(ColslopeEntry, EmptyProblemsNeedNoScratch) {
  std::vector<double> c(25, 1.0), a(30, 1.0), b(30, 1.0), s(25, UNWRITTEN);
  EXPECT_EQ(computeColslope(c.data(), a.data(), b.data(), 5, 0, s.data()), Status::OK);
  EXPECT_EQ(s, std::vector<double>(25, 0.0));
  EXPECT_EQ(computeColslope(nullptr, a.data(), b.data(), 0, 6, nullptr), Status::OK);
}

// Scratch beyond any address space: the entry says which, before it reads
// or writes anything (the arrays here are far too small for these sizes).
TEST(ColslopeEntry, ScratchThatCannotBeObtainedIsReportedAndNothingWritten) {
  const struct {
    int64_t m, n;
    Scratch missing;
  } cases[] = {{3, int64_t{1} << 61, Scratch::WEIGHTS},
               {int64_t{1} << 61, 1, Scratch::RESIDUAL},
               {(int64_t{1} << 62) + 1, 4, Scratch::RESIDUAL}};  // M*N overflows
  std::vector<double> c(9, 1.0), a(9, 1.0), b(9, 1.0), s(9, UNWRITTEN);
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << "M = " << k.m << ", N = " << k.n);
    Scratch missing = Scratch::NONE;
    EXPECT_EQ(computeColslope(c.data(), a.data(), b.data(), k.m, k.n, s.data(), 0, &missing),
              Status::OUT_OF_MEMORY);
    EXPECT_EQ(missing, k.missing);
    EXPECT_EQ(s, std::vector<double>(9, UNWRITTEN));
  }
  Scratch missing = Scratch::WEIGHTS;
  EXPECT_EQ(computeColslope(c.data(), a.data(), b.data(), 3, 3, s.data(), 2, &missing), Status::OK);
  EXPECT_EQ(missing, Scratch::NONE);
}

}  // namespace
}  // namespace colslope
