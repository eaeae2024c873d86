// The team-start check against the OpenMP runtime itself: for each stack size
// setting and an address-space limit, a child process asks teamCanStart and
// then the runtime for the same team. A "yes" must be followed by a team
// that runs, a "no" by a runtime that ends the process: the check is neither
// too hopeful nor too cautious. Tests the internal stack_size.h as well.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "stack_size.h"
#include "thread_team/thread_team.h"

namespace {

struct ChildRun {
  std::string output;
  bool exitedCleanly;
};

ChildRun runChild(const std::string& environment, const std::string& arguments) {
  const std::string command = "env -u OMP_STACKSIZE -u GOMP_STACKSIZE " + environment + " " + TEAM_START_CHILD +
                              " " + arguments + " 2>&1";
  ChildRun run{"", false};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
  const int status = pclose(pipe);
  run.exitedCleanly = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

TEST(StackSize, ReadLikeTheRuntime) {
  struct Case {
    const char* text;
    bool valid;
    size_t bytes;
  };
  const Case cases[] = {
      {"16K", true, 16384},           {"64k", true, 65536},       {"100G", true, 100ull << 30},
      {"12", true, 12288},            {"1B", true, 1},            {"3m", true, 3u << 20},
      {" 512 k ", true, 524288},      {"+64K", true, 65536},      {"0", true, 0},
      {"64KB", false, 0},             {"K", false, 0},            {"", false, 0},
      {"  ", false, 0},               {"abc", false, 0},          {"0x10", false, 0},
      {"12Q", false, 0},              {"18014398509481984", false, 0},  // overflows in kilobytes
      {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    size_t bytes = 7;
    EXPECT_EQ(thread_team::parseStackSize(c.text, &bytes), c.valid) << "'" << c.text << "'";
    EXPECT_EQ(bytes, c.valid ? c.bytes : 7) << "'" << c.text << "'";
  }
}

TEST(TeamCanStart, AgreesWithTheRuntime) {
  enum Answer { YES, NO, EITHER };
  struct Case {
    const char* environment;
    Answer answer;
  };
  const Case cases[] = {
      {"", YES},
      {"OMP_STACKSIZE=16K", NO},  // below this process's thread-local block
      {"OMP_STACKSIZE=64K", NO},
      {"OMP_STACKSIZE=1000000G", NO},  // more than any address space
      {"OMP_STACKSIZE=100G", EITHER},  // depends on the system's overcommit policy
      {"OMP_STACKSIZE=1M", YES},
      {"OMP_STACKSIZE=8K", YES},  // refused by the C library: the runtime keeps its default
      {"OMP_STACKSIZE=64KB", YES},  // rejected: the default again
      {"GOMP_STACKSIZE=1000000G", NO},
      {"OMP_STACKSIZE=abc GOMP_STACKSIZE=1000000G", NO},  // GOMP_STACKSIZE when OMP_STACKSIZE is rejected
      {"OMP_STACKSIZE=1M GOMP_STACKSIZE=1000000G", YES},
      {"OMP_STACKSIZE=-1B", NO},  // wraps around to a size no stack has
  };
  for (const Case& c : cases) {
    const ChildRun run = runChild(c.environment, "4 team");
    const bool yes = contains(run.output, "can start: yes");
    EXPECT_TRUE(yes || contains(run.output, "can start: no")) << c.environment << ":\n" << run.output;
    if (c.answer != EITHER) EXPECT_EQ(yes, c.answer == YES) << c.environment << ":\n" << run.output;
    if (yes) {
      EXPECT_TRUE(run.exitedCleanly && contains(run.output, "team ran: 4")) << c.environment << ":\n" << run.output;
    } else {
      EXPECT_FALSE(run.exitedCleanly || contains(run.output, "team ran")) << c.environment << ":\n" << run.output;
    }
  }
}

TEST(TeamCanStart, AddressSpaceWithNoRoomForStacks) {
  const ChildRun run = runChild("", "4 limit team");
  EXPECT_TRUE(contains(run.output, "can start: no")) << run.output;
  EXPECT_FALSE(run.exitedCleanly || contains(run.output, "team ran")) << run.output;
}

TEST(TeamCanStart, ATeamShownToStartIsNotTriedAgain) {
  const ChildRun run = runChild("", "4 again");
  EXPECT_TRUE(contains(run.output, "can start: yes")) << run.output;
  EXPECT_TRUE(contains(run.output, "again: yes, larger: no")) << run.output;
}

TEST(TeamCanStart, OneThreadStartsNothing) {
  EXPECT_TRUE(thread_team::teamCanStart(1));
  EXPECT_TRUE(thread_team::teamCanStart(0));
  EXPECT_TRUE(thread_team::teamCanStart(3));
}

}  // namespace
