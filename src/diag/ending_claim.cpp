#include "diag/ending_claim.h"

#include <cassert>
#include <chrono>

#include "platform/clock.h"
#include "platform/console_events.h"

namespace zeph::diag {
namespace {

// How long the ending waits for a target write that another thread has in
// progress (for the first line, the write and the cut after it), counted
// from the moment the ending is claimed; past it the target is passed over.
// One second is far beyond any write to a working local or network file, so
// the line is whole in the file, and short enough that control-C still ends
// the run at once for a person, even when the write never returns (a target
// that is a pipe whose reader has stopped).
constexpr std::chrono::seconds kWriteInProgressWait{1};

// How often a wait for a write in progress looks at the mark again: a target
// line is written in a few microseconds. The wait polls, so the thread that
// writes pays nothing for it.
constexpr std::chrono::microseconds kBusyLookInterval{100};

std::atomic<bool> endingClaimed{false};
thread_local bool thisThreadEnds = false;
// Set and read only by the thread that holds the ending.
platform::Moment endingClaimedAt{};

}  // namespace

bool plainBusyMarks = false;

bool claimEnding() {
  if (thisThreadEnds) return true;
  thisThreadEnds = !endingClaimed.exchange(true);
  if (thisThreadEnds) endingClaimedAt = platform::steadyNow();
  return thisThreadEnds;
}

void claimEndingOrPark() {
  if (!claimEnding()) platform::parkThread();
}

bool endingHeldElsewhere() { return endingClaimed.load() && !thisThreadEnds; }

void settleBusyMarks() { plainBusyMarks = platform::eventsOrderOtherThreads(); }

void giveBackAndClaimEndingOrPark(BusyMark& mark) {
  mark.busy_.store(false);
  claimEndingOrPark();
}

MarkTakeover::MarkTakeover() {
  assert(thisThreadEnds);
  platform::orderOtherThreads();
}

bool MarkTakeover::take(BusyMark& mark, WorkInProgress inProgress) {
  const platform::Moment waitEnds = endingClaimedAt + kWriteInProgressWait;
  while (mark.busy_.exchange(true)) {
    if (inProgress == WorkInProgress::PassedOver || platform::steadyNow() >= waitEnds) return false;
    platform::sleepBriefly(kBusyLookInterval);
  }
  return true;
}

}  // namespace zeph::diag
