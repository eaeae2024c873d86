// The team-start check before a parallel march: asked once, for the threads
// the march will have, only when it starts any; a refusal is reported with
// nothing held. The check here stands in for the library's (a static
// library's member is linked only when nothing else defines its symbol), so
// the tests can make it refuse.
#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "core_fixtures.h"
#include "memory/allocation_testing.h"
#include "meshdist/distance_maps.h"
#include "thread_team/thread_team.h"

namespace {

std::atomic<bool> refuseTeams{false};
std::atomic<int> questions{0};
std::atomic<int> lastAsked{0};

}  // namespace

namespace thread_team {

bool teamCanStart(int threadCount) noexcept {
  questions += 1;
  lastAsked = threadCount;
  return !refuseTeams;
}

}  // namespace thread_team

namespace {

TEST(TeamStart, AskedOnceForTheMarchThreadsAndARefusalHoldsNothing) {
  Owned<Mesh> mesh = buildTestMesh(makeJitteredGrid(10, 0.3, 6));
  ASSERT_TRUE(mesh);
  std::vector<int32_t> sources;
  for (int32_t c = 0; c < 12; ++c) sources.push_back(c * 7);
  MapRequest request;
  request.sources = sources.data();
  request.mapCount = sources.size();
  std::vector<double> alone(mapRowCount(*mesh, request) * request.mapCount);
  questions = 0;
  ASSERT_EQ(marchDistanceMaps(*mesh, request, alone.data()), MarchStatus::OK);
  EXPECT_EQ(questions, 0) << "no thread started, nothing asked";

  for (int32_t threads : {1, 3, 100}) {
    request.threadCount = threads;
    const int32_t team = std::min<int32_t>({threads, static_cast<int32_t>(sources.size()), omp_get_num_procs()});
    ASSERT_EQ(mapThreadCount(request), team);
    std::vector<double> result(alone.size(), -1.0);
    const size_t before = coreBytesHeld();
    refuseTeams = true;
    questions = 0;
    EXPECT_EQ(marchDistanceMaps(*mesh, request, result.data()), MarchStatus::THREADS_UNAVAILABLE) << threads;
    refuseTeams = false;
    EXPECT_EQ(questions, 1) << threads;
    EXPECT_EQ(lastAsked, team) << threads;
    EXPECT_EQ(coreBytesHeld(), before) << threads;
    questions = 0;
    ASSERT_EQ(marchDistanceMaps(*mesh, request, result.data()), MarchStatus::OK) << threads;
    EXPECT_EQ(questions, 1) << threads;
    EXPECT_EQ(result, alone) << threads;
  }

  // Nothing to march: no team, no question.
  request.mapCount = 0;
  questions = 0;
  EXPECT_EQ(marchDistanceMaps(*mesh, request, nullptr), MarchStatus::OK);
  EXPECT_EQ(questions, 0);
}

// A working state that cannot be had is reported before the team is asked.
TEST(TeamStart, OutOfMemoryComesBeforeTheQuestion) {
  Owned<Mesh> mesh = buildTestMesh(makeJitteredGrid(6, 0.3, 2));
  ASSERT_TRUE(mesh);
  const std::vector<int32_t> sources = {0, 5, 9};
  MapRequest request;
  request.sources = sources.data();
  request.mapCount = sources.size();
  request.threadCount = 2;
  std::vector<double> result(mapRowCount(*mesh, request) * request.mapCount);
  questions = 0;
  coreFailAllocationsAfter(0);
  const MarchStatus status = marchDistanceMaps(*mesh, request, result.data());
  coreFailAllocationsAfter(-1);
  EXPECT_EQ(status, MarchStatus::OUT_OF_MEMORY);
  EXPECT_EQ(questions, 0);
}

}  // namespace
