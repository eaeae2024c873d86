// A short vector of doubles for the kernels: lane-wise multiply, add and
// subtract only, each one rounding per lane, exactly like the scalar
// operations they replace. GCC and Clang map it onto the widest vector
// registers the unit's instruction set offers; other compilers get a plain
// array with the same operations.
//
// Included only inside a kernel unit's anonymous namespace (see kernel_unit.h),
// so that every instruction set gets its own copy of these functions: the
// unit includes <stddef.h> (size_t), <string.h> (memcpy) and <utility>
// (index sequences) first.

// KERNEL_AVX512_SHAPE_ON_AVX2 (test builds only) gives a unit compiled for
// AVX2 the vector width and register count of AVX-512, so that the AVX-512
// shapes and blocking can be checked on processors without it.
#if defined(__AVX512F__) || defined(KERNEL_AVX512_SHAPE_ON_AVX2)
constexpr int VECTOR_WIDTH = 8;
constexpr int VECTOR_REGISTERS = 32;
#elif defined(__AVX__)
constexpr int VECTOR_WIDTH = 4;
constexpr int VECTOR_REGISTERS = 16;
#else
constexpr int VECTOR_WIDTH = 2;
constexpr int VECTOR_REGISTERS = 16;
#endif

#if defined(__GNUC__)

typedef double DoubleVector __attribute__((vector_size(VECTOR_WIDTH * sizeof(double))));

inline DoubleVector vectorZero() { return DoubleVector{}; }

template <size_t... LANE>
inline DoubleVector vectorBroadcastLanes(double x, std::index_sequence<LANE...>) {
  return DoubleVector{(static_cast<void>(LANE), x)...};
}

inline DoubleVector vectorBroadcast(double x) {
  return vectorBroadcastLanes(x, std::make_index_sequence<VECTOR_WIDTH>{});
}

#else

struct DoubleVector {
  double lane[VECTOR_WIDTH];
};

inline DoubleVector operator*(DoubleVector x, DoubleVector y) {
  DoubleVector r;
  for (int i = 0; i < VECTOR_WIDTH; ++i) r.lane[i] = x.lane[i] * y.lane[i];
  return r;
}
inline DoubleVector operator+(DoubleVector x, DoubleVector y) {
  DoubleVector r;
  for (int i = 0; i < VECTOR_WIDTH; ++i) r.lane[i] = x.lane[i] + y.lane[i];
  return r;
}
inline DoubleVector operator-(DoubleVector x, DoubleVector y) {
  DoubleVector r;
  for (int i = 0; i < VECTOR_WIDTH; ++i) r.lane[i] = x.lane[i] - y.lane[i];
  return r;
}

inline DoubleVector vectorZero() {
  DoubleVector v;
  for (int i = 0; i < VECTOR_WIDTH; ++i) v.lane[i] = 0.0;
  return v;
}

inline DoubleVector vectorBroadcast(double x) {
  DoubleVector v;
  for (int i = 0; i < VECTOR_WIDTH; ++i) v.lane[i] = x;
  return v;
}

#endif

// Unaligned load and store of VECTOR_WIDTH consecutive doubles.
inline DoubleVector vectorLoad(const double* p) {
  DoubleVector v;
  memcpy(&v, p, sizeof v);
  return v;
}

inline void vectorStore(double* p, DoubleVector v) { memcpy(p, &v, sizeof v); }

// Fixed-count loops over the lanes and tiles of a kernel are unrolled, so
// that every accumulator lives in a register.
#if defined(__GNUC__)
#define UNROLL_FULLY _Pragma("GCC unroll 32")
#else
#define UNROLL_FULLY
#endif

// Asks for a cache line ahead of its use (a hint; no effect on results).
inline void prefetchLine(const double* p) {
#if defined(__GNUC__)
  __builtin_prefetch(p, 0, 3);
#else
  (void)p;
#endif
}
