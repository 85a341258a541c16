// The ending component: whatever begins the ending (an event recorded at a
// safe point, a failure, the normal end), the first event recorded by then
// decides it, a second changes nothing, and each held file is closed once,
// the source first, a passed-over target not at all; and the platform's
// waits that an event breaks off. Each case runs in a child of its own (a
// death test): the component takes the process's event signals and ends
// the process. The signals and the waits are POSIX's; the Windows program's
// hand-over is held by its end-to-end tests under Wine.
#if !defined(_WIN32)
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "diag/condition_code.h"
#include "diag/diagnostic.h"
#include "diag/ending.h"
#include "platform/console_events.h"
#include "platform/files.h"
#include "support/expected_diagnostics.h"

namespace zeph {
namespace {

using ::testing::Eq;
using ::testing::ExitedWithCode;
using ::testing::KilledBySignal;
using testing::eventLine;
using testing::severeLine;

// A child that comes back from the component where it should have ended.
constexpr int kNotEnded = 99;
constexpr std::string_view kSourceShown = "source.txt";
constexpr std::string_view kTargetShown = "target.txt";

// A descriptor number that no file has.
constexpr platform::FileHandle kNoSuchFile = 9999;

void startWithoutTraceback() {
  setenv("FOR_DISABLE_STACK_TRACE", "1", 1);
  diag::startConsoleEvents();
}

// The signal's event, recorded, then a safe point.
void recordThenLook(int signal) {
  startWithoutTraceback();
  raise(signal);
  diag::endHereIfAnEventCame();
  std::_Exit(kNotEnded);
}

TEST(EndingDeathTest, ASafePointWithoutAnEventGoesOn) {
  EXPECT_EXIT(
      {
        startWithoutTraceback();
        diag::endHereIfAnEventCame();
        diag::endNormally();
      },
      ExitedWithCode(0), Eq(""));
}

TEST(EndingDeathTest, EachEventEndsTheRunAtTheNextSafePointWithItsLineAndStatus) {
  EXPECT_EXIT(recordThenLook(SIGINT), KilledBySignal(SIGINT), Eq(eventLine("control-C")));
  EXPECT_EXIT(recordThenLook(SIGQUIT), ExitedWithCode(1), Eq(eventLine("control-BREAK")));
  EXPECT_EXIT(recordThenLook(SIGHUP), ExitedWithCode(2), Eq(eventLine("window-CLOSE")));
}

TEST(EndingDeathTest, AnEventRecordedFirstIsTheEndingOfAFailureOrOfTheNormalEnd) {
  EXPECT_EXIT(
      {
        startWithoutTraceback();
        raise(SIGHUP);
        diag::endWithFailure(diag::codes::kWriteError, 58, kTargetShown);
      },
      ExitedWithCode(2), Eq(eventLine("window-CLOSE")));
  EXPECT_EXIT(
      {
        startWithoutTraceback();
        raise(SIGQUIT);
        diag::endNormally();
      },
      ExitedWithCode(1), Eq(eventLine("control-BREAK")));
}

TEST(EndingDeathTest, ASecondEventChangesNothing) {
  EXPECT_EXIT(
      {
        startWithoutTraceback();
        raise(SIGQUIT);
        raise(SIGHUP);
        raise(SIGINT);
        diag::endHereIfAnEventCame();
        std::_Exit(kNotEnded);
      },
      ExitedWithCode(1), Eq(eventLine("control-BREAK")));
}

TEST(EndingDeathTest, AnEventAfterTheEndingBeganChangesNothing) {
  EXPECT_EXIT(
      {
        startWithoutTraceback();
        diag::beginEnding();
        raise(SIGINT);
        raise(SIGHUP);
        diag::closeFilesAndEnd(0);
      },
      ExitedWithCode(0), Eq(""));
}

TEST(EndingDeathTest, ASignalInheritedAsIgnoredIsNoEvent) {
  EXPECT_EXIT(
      {
        signal(SIGHUP, SIG_IGN);
        startWithoutTraceback();
        raise(SIGHUP);
        diag::endHereIfAnEventCame();
        diag::endNormally();
      },
      ExitedWithCode(0), Eq(""));
}

// A held file that the system refuses to close shows which file the ending
// closed first, and that it stops at the first refusal.
TEST(EndingDeathTest, TheSourceIsClosedFirstAndTheFirstRefusalEndsTheRun) {
  EXPECT_EXIT(
      {
        startWithoutTraceback();
        diag::holdFile(diag::HeldFile::Source, kNoSuchFile, 55, kSourceShown);
        diag::holdFile(diag::HeldFile::Target, kNoSuchFile, 58, kTargetShown);
        diag::endNormally();
      },
      ExitedWithCode(28), Eq(severeLine(28, "CLOSE error", 55, kSourceShown)));
}

// A target whose write was passed over at the bound is not closed; without
// the pass-over it is, and its refusal shows.
TEST(EndingDeathTest, APassedOverTargetIsLeftForTheSystemToClose) {
  const auto holdTargetThenRecord = [] {
    startWithoutTraceback();
    diag::holdFile(diag::HeldFile::Source, open("/dev/null", O_RDONLY), 55, kSourceShown);
    diag::holdFile(diag::HeldFile::Target, kNoSuchFile, 58, kTargetShown);
    raise(SIGQUIT);
  };
  EXPECT_EXIT(
      {
        holdTargetThenRecord();
        diag::passOverTheTarget();
      },
      ExitedWithCode(1), Eq(eventLine("control-BREAK")));
  EXPECT_EXIT(
      {
        holdTargetThenRecord();
        diag::endHereIfAnEventCame();
        std::_Exit(kNotEnded);
      },
      ExitedWithCode(28), Eq(eventLine("control-BREAK") + severeLine(28, "CLOSE error", 58, kTargetShown)));
}

TEST(EndingDeathTest, NoFileIsClosedTwice) {
  EXPECT_EXIT(
      {
        startWithoutTraceback();
        const int held = open("/dev/null", O_RDONLY);
        diag::holdFile(diag::HeldFile::Source, held, 55, kSourceShown);
        diag::closeAllFiles();
        // The number is free again, and the next file takes it.
        const int next = open("/dev/null", O_RDONLY);
        diag::closeAllFiles();
        std::_Exit(next == held && fcntl(next, F_GETFD) != -1 ? 0 : 1);
      },
      ExitedWithCode(0), Eq(""));
}

// Sends the signal to this process from a thread of its own that has the
// event signals blocked, so that it breaks off the calling thread's wait.
std::thread signalLater(int signal, std::chrono::milliseconds after) {
  return std::thread([signal, after] {
    sigset_t events;
    sigemptyset(&events);
    for (const int event : {SIGINT, SIGQUIT, SIGHUP}) sigaddset(&events, event);
    pthread_sigmask(SIG_BLOCK, &events, nullptr);
    std::this_thread::sleep_for(after);
    kill(getpid(), signal);
  });
}

// A pipe that takes no more: its writing end non-blocking, as the run's
// target would be.
int fullPipe(int ends[2]) {
  if (pipe2(ends, O_NONBLOCK) != 0) return -1;
  const char block[4096] = {};
  while (write(ends[1], block, sizeof block) > 0) {
  }
  return ends[1];
}

constexpr char kLine[68] = "a line of the target";

// A write that the file never takes more of is finished no later than one
// second after the event, and then passed over.
TEST(EndingDeathTest, AWriteThatCannotFinishIsPassedOverAtTheBound) {
  EXPECT_EXIT(
      {
        startWithoutTraceback();
        int ends[2];
        const int fd = fullPipe(ends);
        std::thread sender = signalLater(SIGQUIT, std::chrono::milliseconds(100));
        platform::FileOffset offset;
        const auto start = std::chrono::steady_clock::now();
        const int outcome = platform::writeBytes(fd, kLine, sizeof kLine, offset);
        const auto waited = std::chrono::steady_clock::now() - start;
        sender.join();
        const bool boundKept = waited >= std::chrono::milliseconds(1100) && waited < std::chrono::milliseconds(2500);
        std::_Exit(outcome == platform::kPassedOver && platform::recordedEvent() == 1 && boundKept ? 0 : 1);
      },
      ExitedWithCode(0), Eq(""));
}

// A write the file takes the rest of within the bound is finished whole.
TEST(EndingDeathTest, AWriteThatTheFileTakesWithinTheBoundIsFinished) {
  EXPECT_EXIT(
      {
        startWithoutTraceback();
        int ends[2];
        const int fd = fullPipe(ends);
        std::thread sender = signalLater(SIGHUP, std::chrono::milliseconds(50));
        std::size_t drained = 0;
        std::thread reader([&ends, &drained] {
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          fcntl(ends[0], F_SETFL, 0);
          char block[4096];
          ssize_t count = 0;
          while ((count = read(ends[0], block, sizeof block)) > 0) drained += static_cast<std::size_t>(count);
        });
        platform::FileOffset offset;
        const int outcome = platform::writeBytes(fd, kLine, sizeof kLine, offset);
        close(fd);
        reader.join();
        sender.join();
        const bool whole = drained % 4096 == sizeof kLine;
        std::_Exit(outcome == 0 && platform::recordedEvent() == 2 && whole ? 0 : 1);
      },
      ExitedWithCode(0), Eq(""));
}

// A read that waits for a file with nothing to give is given up for the
// event at once.
TEST(EndingDeathTest, AReadThatWaitsIsGivenUpForAnEvent) {
  EXPECT_EXIT(
      {
        startWithoutTraceback();
        int ends[2];
        if (pipe2(ends, O_NONBLOCK) != 0) std::_Exit(1);
        std::thread sender = signalLater(SIGINT, std::chrono::milliseconds(100));
        char block[64];
        const auto start = std::chrono::steady_clock::now();
        const platform::ReadOutcome read = platform::readBlock(ends[0], block, sizeof block);
        const auto waited = std::chrono::steady_clock::now() - start;
        sender.join();
        const bool atOnce = waited < std::chrono::milliseconds(900);
        std::_Exit(read.count == 0 && read.systemError == 0 && platform::recordedEvent() == 0 && atOnce ? 0 : 1);
      },
      ExitedWithCode(0), Eq(""));
}

}  // namespace
}  // namespace zeph
#endif
