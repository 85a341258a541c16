// Console events that arrive while a target write is in progress. The test
// build's fault seam holds a write, or the first line's cut, in the middle,
// as a file that stops taking bytes, or notes for every event whether a
// write was under way when the program's handler took it: the target must
// hold whole lines of this run, or the former target untouched, never part
// of a line or a first line followed by the former target.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>

#include "support/expected_diagnostics.h"
#include "support/fault_seam.h"
#include "support/named_pipe_source.h"
#include "support/run_converter.h"
#include "support/sample_lines.h"
#include "support/system_errors.h"
#include "support/temp_dir.h"

namespace zeph::testing {
namespace {

constexpr auto kPatience = std::chrono::seconds(20);
constexpr std::string_view kSeamNotes = "seam-notes";

// An older target of other lines, longer than anything the runs here write:
// a first line followed by the rest of it would show.
std::string formerTarget(std::size_t lines) {
  return times(std::string(kGoodTarget.size() - 2, '7') + "\r\n", static_cast<int>(lines));
}

struct Event {
  int signal;
  const char* name;
  int status;    // -1 when the process ends killed
  int killedBy;  // control-C: an interrupted run
};
constexpr Event kEvents[] = {{SIGINT, "control-C", -1, SIGINT},
                             {SIGQUIT, "control-BREAK", 1, 0},
                             {SIGHUP, "window-CLOSE", 2, 0}};

// Waits until the seam's notes of the kind read `text`; false if they do
// not by the deadline.
bool waitUntilNoted(const TempDir& dir, std::string_view kind, std::string_view text, Deadline deadline) {
  while (seamNotesOf(dir / kSeamNotes, kind) != text) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

constexpr std::size_t kFormerTargetLines = 20;

// A call the seam holds, and the kind of its notes.
struct HeldCall {
  const char* kind;
  const char* noted;
};
constexpr HeldCall kHeldWrite{"hold-write", "write"};
constexpr HeldCall kHeldCut{"hold-cut", "cut"};

// A run over the former target whose `call`-th write or cut is held until
// the event, sent while it is held, its file then taking nothing for
// `releasedAfter` milliseconds; then the call is finished, or refused with
// `refusal`. `endedAfterEvent`, when given, receives how long the run went
// on after the event was sent.
RunResult runWithHeldCall(const TempDir& dir, const HeldCall& held, int call, long releasedAfter,
                          const Event& event, std::optional<SystemError> refusal = std::nullopt,
                          std::chrono::steady_clock::duration* endedAfterEvent = nullptr) {
  dir.write(kSourceName, times(kGoodSource, 10));
  dir.write(kTargetName, formerTarget(kFormerTargetLines));
  RunOptions options = withSeamFaults({hold(held.kind, call, releasedAfter, refusal)});
  takeSeamNotes(options, dir / kSeamNotes);
  options.keepTraceback = true;  // an event never brings one
  options.timeout = kPatience;
  options.whileRunning = [&dir, &held, &event, endedAfterEvent](pid_t child) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    EXPECT_TRUE(waitUntilNoted(dir, held.noted, "held\n", deadline)) << "the call was never held";
    const auto sent = std::chrono::steady_clock::now();
    kill(child, event.signal);
    EXPECT_TRUE(waitUntilEnded(child, deadline)) << "the run outlived its event";
    if (endedAfterEvent != nullptr) *endedAfterEvent = std::chrono::steady_clock::now() - sent;
  };
  return runConverter(dir.path(), options);
}

// How long the ending waits at most for a write in progress, counted from
// the event.
constexpr auto kEndingWaitBound = std::chrono::seconds(1);

// Long after the event, as a person sees it, but well within the ending's
// wait for a write in progress: an ending that did not wait would long be
// over when the held call goes on.
constexpr long kHeldPastEvent = 300;

TEST(FaultConsoleEvents, AWriteOrCutInProgressIsWaitedForAndItsLineIsWhole) {
  struct Held {
    const char* what;
    HeldCall held;
    int call;
    int linesLeft;  // the held line is the last
  };
  const Held held[] = {{"the third line's write", kHeldWrite, 3, 3},
                       {"the first line's write", kHeldWrite, 1, 1},
                       {"the first line's cut", kHeldCut, 1, 1}};
  for (const Held& h : held) {
    for (const Event& event : kEvents) {
      SCOPED_TRACE(std::string(event.name) + " during " + h.what);
      TempDir dir;
      const RunResult run = runWithHeldCall(dir, h.held, h.call, kHeldPastEvent, event);
      // The event was taken while the call was held, and the call finished.
      EXPECT_EQ(seamNotesOf(dir / kSeamNotes, h.held.noted), "held\nevent\nreleased\n");
      EXPECT_EQ(run.killedBy, event.killedBy);
      EXPECT_EQ(run.exitStatus, event.status);
      EXPECT_EQ(run.standardError, eventLine(event.name));
      EXPECT_EQ(dir.read(kTargetName), times(kGoodTarget, h.linesLeft));
    }
  }
}

// A write whose file takes no more of it within the ending's bound (a
// target that is a pipe whose reader has stopped) does not keep the event
// from ending the run: the target is passed over at the bound, not before,
// holding what the system had written of it.
TEST(FaultConsoleEvents, AWriteThatOutlastsTheBoundIsPassedOver) {
  constexpr long kFarPastTheBound = 10000;
  TempDir dir;
  const Event& controlC = kEvents[0];
  std::chrono::steady_clock::duration endedAfterEvent{};
  const RunResult run =
      runWithHeldCall(dir, kHeldWrite, 3, kFarPastTheBound, controlC, std::nullopt, &endedAfterEvent);
  // The process ended while the write was still held.
  EXPECT_EQ(seamNotesOf(dir / kSeamNotes, kHeldWrite.noted), "held\nevent\n");
  EXPECT_GE(endedAfterEvent, kEndingWaitBound) << "passed over before the bound";
  EXPECT_LT(endedAfterEvent, std::chrono::milliseconds(kFarPastTheBound)) << "waited for the file past the bound";
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.killedBy, controlC.killedBy);
  EXPECT_EQ(run.standardError, eventLine(controlC.name));
  EXPECT_EQ(dir.read(kTargetName), times(kGoodTarget, 2) + std::string(kGoodTarget.substr(0, kGoodTarget.size() / 2)));
}

// A held call that the system refuses after the event is over: the run ends
// as the event ends it, without a diagnostic of the refusal's, and closes
// the target as soon as the call is refused. An ending that went on waiting
// for the call would pass the target over, unclosed, at its bound, one
// second after the event: the run's length after the event is measured
// against that bound only, the refusal coming well before it.
TEST(FaultConsoleEvents, ACallRefusedAfterTheEventLetsTheEndingCloseTheTargetAtOnce) {
  const std::string former = formerTarget(kFormerTargetLines);
  struct Refused {
    const char* what;
    HeldCall held;
    int call;
    std::string target;  // the half of a held write is written before the hold
  };
  const Refused refused[] = {
      {"the third line's write", kHeldWrite, 3,
       times(kGoodTarget, 2) + std::string(kGoodTarget.substr(0, kGoodTarget.size() / 2))},
      {"the first line's cut", kHeldCut, 1, std::string(kGoodTarget) + former.substr(kGoodTarget.size())}};
  for (const Refused& r : refused) {
    for (const Event& event : kEvents) {
      SCOPED_TRACE(std::string(event.name) + " during " + r.what);
      TempDir dir;
      std::chrono::steady_clock::duration endedAfterEvent{};
      const RunResult run = runWithHeldCall(dir, r.held, r.call, kHeldPastEvent, event, kDiskFull, &endedAfterEvent);
      EXPECT_EQ(seamNotesOf(dir / kSeamNotes, r.held.noted), "held\nevent\nrefused\n");
      EXPECT_EQ(seamNotesOf(dir / kSeamNotes, "close"),
                std::string(kSourceName) + "\n" + std::string(kTargetName) + "\n");
      EXPECT_LT(endedAfterEvent, kEndingWaitBound);
      EXPECT_EQ(run.killedBy, event.killedBy);
      EXPECT_EQ(run.exitStatus, event.status);
      EXPECT_EQ(run.standardError, eventLine(event.name));
      EXPECT_EQ(dir.read(kTargetName), r.target);
    }
  }
}

// Events at random moments of a run over a former target, its lines
// crossing page edges of the file, where a write cut off by the end of the
// process would keep only the part before the edge. The fault seam notes
// whether a write or cut was in progress when each event was taken; some
// must have been.
TEST(FaultConsoleEvents, EventsAtRandomMomentsLeaveWholeLinesOrTheFormerTarget) {
  constexpr int kKeptLines = 40000;
  constexpr int kAttempts = 30;
  const std::string source = times(std::string(kGoodSource) + std::string(kDroppedSource), kKeptLines);
  const std::string complete = times(kGoodTarget, kKeptLines);
  const std::string former = formerTarget(kKeptLines + 1000);
  const auto runOptions = [](const TempDir& dir) {
    RunOptions options = withSeamFaults({});
    takeSeamNotes(options, dir / kSeamNotes);
    options.keepTraceback = true;
    options.timeout = kPatience;
    return options;
  };
  std::chrono::steady_clock::duration fullRun{};
  {
    TempDir dir;
    dir.write(kSourceName, source);
    dir.write(kTargetName, former);
    const auto start = std::chrono::steady_clock::now();
    const RunResult run = runConverter(dir.path(), runOptions(dir));
    fullRun = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(run.exitStatus, 0) << run.standardError;
    ASSERT_EQ(dir.read(kTargetName), complete);
  }
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long long> moment(
      0, std::chrono::duration_cast<std::chrono::microseconds>(fullRun).count() * 2 / 3);
  std::uniform_int_distribution<std::size_t> whichEvent(0, std::size(kEvents) - 1);
  int taken = 0;
  int duringAWrite = 0;
  int formerLeft = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    SCOPED_TRACE(attempt);
    const Event& event = kEvents[whichEvent(random)];
    TempDir dir;
    dir.write(kSourceName, source);
    dir.write(kTargetName, former);
    RunOptions options = runOptions(dir);
    const auto delay = std::chrono::microseconds(moment(random));
    options.whileRunning = [&dir, &event, delay](pid_t child) {
      // Once the program's handler is set for all three, the signals are
      // its events.
      EXPECT_TRUE(waitUntilNoted(dir, "events", "ready\n", std::chrono::steady_clock::now() + kPatience));
      std::this_thread::sleep_for(delay);
      kill(child, event.signal);
    };
    const RunResult run = runConverter(dir.path(), options);
    const std::string events = seamNotesOf(dir / kSeamNotes, "event");
    const std::string target = dir.read(kTargetName);
    if (events.empty()) {
      // The run ended before the event came.
      EXPECT_EQ(run.exitStatus, 0);
      EXPECT_EQ(run.standardError, "");
      EXPECT_EQ(target, complete);
      continue;
    }
    ++taken;
    const bool cameDuringAWrite = events == "during a write\n";
    if (!cameDuringAWrite) {
      EXPECT_EQ(events, "between writes\n");
    }
    // A recorded event is the ending, even one taken as the last line's
    // write ended: the normal end looks at the record first.
    if (cameDuringAWrite) ++duringAWrite;
    EXPECT_EQ(run.killedBy, event.killedBy);
    EXPECT_EQ(run.exitStatus, event.status);
    EXPECT_EQ(run.standardError, eventLine(event.name));
    if (target == former) {
      ++formerLeft;
    } else {
      EXPECT_EQ(target.size() % kGoodTarget.size(), 0u) << "part of a line: " << target.size() << " bytes";
      EXPECT_TRUE(complete.starts_with(target)) << "not whole lines of this run";
    }
    EXPECT_TRUE(dir.read(kSourceName) == source) << "the source changed";
  }
  RecordProperty("events_taken", taken);
  RecordProperty("events_during_a_write", duringAWrite);
  std::cout << "events taken " << taken << ", during a write " << duringAWrite << ", former target left "
            << formerLeft << "\n";
  EXPECT_GT(duringAWrite, 0) << "no event that ended a run came during a write";
}

}  // namespace
}  // namespace zeph::testing
