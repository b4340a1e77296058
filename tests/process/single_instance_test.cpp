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
  // The probe with its arguments, started through the command `through` when
  // one is given (found on the PATH).
  explicit Probe(std::vector<std::string> arguments = {}, std::vector<std::string> through = {}) {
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
    std::vector<char*> argv;
    for (std::string& word : through) argv.push_back(word.data());
    argv.push_back(const_cast<char*>(PROBE_PATH));
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0) << argv[0];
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

  // A line to the probe; its answer.
  std::string Ask(const std::string& line) {
    const std::string text = line + "\n";
    if (write(stdin_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return "not sent";
    return Outcome();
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

// Every test has markers of its own (a scope of its own), so tests and a
// program the user runs meanwhile never meet.
class SingleInstanceMarker : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string scope = "test-" + std::to_string(getpid()) + "-" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    setenv("VELKARIN_INSTANCE_SCOPE", scope.c_str(), 1);
  }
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

TEST_F(SingleInstanceMarker, TheSameUserInAnotherKindOfSessionMeetsTheMarker) {
  // A desktop session and a terminal session of one user differ in their
  // runtime folder and may differ in HOME: one copy all the same.
  vk::test::ScratchFolder session{"velkarin-session"};
  ASSERT_TRUE(session.Made());
  setenv("XDG_RUNTIME_DIR", session.Path().c_str(), 1);
  setenv("HOME", session.Path().c_str(), 1);
  Probe first;
  ASSERT_EQ(first.Outcome(), "acquired");
  unsetenv("XDG_RUNTIME_DIR");
  Probe second;
  EXPECT_EQ(second.Outcome(), "held");
}

// An update lets go of the marker for the program it starts, and takes it
// back when that came to nothing: while let go, the next process takes it.
TEST_F(SingleInstanceMarker, AMarkerLetGoIsFreeForTheNextAndTakenBackWhenStillFree) {
  Probe holder;
  ASSERT_EQ(holder.Outcome(), "acquired");
  ASSERT_EQ(holder.Ask("release"), "released");
  {
    Probe successor;
    EXPECT_EQ(successor.Outcome(), "acquired");
    // Taking it back while the successor holds it changes nothing.
    ASSERT_EQ(holder.Ask("retake"), "retaken");
    Probe third;
    EXPECT_EQ(third.Outcome(), "held");
  }
  // The successor is gone and the marker free: taken back it is held again.
  ASSERT_EQ(holder.Ask("retake"), "retaken");
  Probe late;
  EXPECT_EQ(late.Outcome(), "held");
  late.End();
  // Let go once more, and the next one takes it again.
  ASSERT_EQ(holder.Ask("release"), "released");
  Probe next;
  EXPECT_EQ(next.Outcome(), "acquired");
}

// A squatter of another user: root becomes nobody; anyone else runs it as
// the first of their subordinate users (/etc/subuid and /etc/subgid, set up
// through newuidmap of the package uidmap) in a user namespace of its own.
Probe Squatter() {
  if (geteuid() == 0) return Probe({"--squat-as", "65534"});
  return Probe({"--squat-for", std::to_string(getuid())}, {"unshare", "--map-auto", "--setuid", "0", "--setgid", "0"});
}

TEST_F(SingleInstanceMarker, AnotherUserHoldingOurNameDoesNotKeepUsFromStarting) {
  Probe squatter = Squatter();
  ASSERT_EQ(squatter.Outcome(), "acquired")
      << "no process of another user could be started: run as root, or give this user a subordinate range in "
         "/etc/subuid and /etc/subgid and install uidmap (scripts/setup.sh does)";
  Probe ours;
  EXPECT_EQ(ours.Outcome(), "failed");  // not "held": the program starts
}

}  // namespace
