// The single-instance marker between real processes: each probe is its own
// process taking the marker exactly as the program does.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "fakes/scratch_folder.h"
#include <vector>

extern char** environ;

namespace {

class Probe {
 public:
  Probe() {
    // Close-on-exec, so no probe inherits another probe's pipes and keeps it
    // from seeing the end of its input.
    int in[2], out[2];
    EXPECT_EQ(pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(PROBE_PATH), nullptr};
    EXPECT_EQ(posix_spawn(&pid_, PROBE_PATH, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
  }
  ~Probe() {
    End();
    if (stdout_ >= 0) close(stdout_);
  }

  // The probe's report, waited for with a generous bound.
  std::string Outcome() {
    std::string text;
    char c;
    while (text.find('\n') == std::string::npos) {
      pollfd p{stdout_, POLLIN, 0};
      if (poll(&p, 1, 30000) <= 0) return "no answer";
      if (read(stdout_, &c, 1) != 1) break;
      text += c;
    }
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  // Lets the probe end normally and waits for it.
  void End() {
    if (stdin_ >= 0) close(stdin_), stdin_ = -1;
    Reap();
  }

  void Kill() {
    kill(pid_, SIGKILL);
    Reap();
  }

 private:
  void Reap() {
    if (pid_ > 0) waitpid(pid_, nullptr, 0), pid_ = -1;
  }

  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
};

class SingleInstanceMarker : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Made());
    setenv("XDG_RUNTIME_DIR", folder_.Path().c_str(), 1);
  }
  vk::test::ScratchFolder folder_{"velkarin-marker"};
};

TEST_F(SingleInstanceMarker, SecondProcessFindsTheMarkerUntilTheFirstEnds) {
  Probe first;
  ASSERT_EQ(first.Outcome(), "acquired");
  {
    Probe second;
    EXPECT_EQ(second.Outcome(), "held");
  }
  first.End();
  Probe third;
  EXPECT_EQ(third.Outcome(), "acquired");
}

TEST_F(SingleInstanceMarker, KilledHolderReleasesTheMarker) {
  Probe first;
  ASSERT_EQ(first.Outcome(), "acquired");
  first.Kill();
  Probe next;
  EXPECT_EQ(next.Outcome(), "acquired");
}

TEST_F(SingleInstanceMarker, ProcessesStartedTogetherLetExactlyOneRun) {
  std::vector<Probe> probes(6);
  int acquired = 0, held = 0;
  for (Probe& probe : probes) {
    std::string outcome = probe.Outcome();
    acquired += outcome == "acquired";
    held += outcome == "held";
  }
  EXPECT_EQ(acquired, 1);
  EXPECT_EQ(held, 5);
}

TEST_F(SingleInstanceMarker, MarkersOfDifferentUsersFoldersDoNotMeet) {
  Probe first;
  ASSERT_EQ(first.Outcome(), "acquired");
  vk::test::ScratchFolder other{"velkarin-marker"};
  ASSERT_TRUE(other.Made());
  setenv("XDG_RUNTIME_DIR", other.Path().c_str(), 1);
  Probe elsewhere;
  EXPECT_EQ(elsewhere.Outcome(), "acquired");
  elsewhere.End();
}

}  // namespace
