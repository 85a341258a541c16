// Who ends the process, and how that thread keeps clear of a read or write
// of a file that another thread has in progress. Both sides are here:
//
// - the thread that reads or writes a file marks it busy for the whole call
//   (`BusyHold`), and starts no call once another thread has begun to end
//   the process;
// - the thread that ends the process claims the ending first (`claimEnding`),
//   then takes every file's mark before closing it (`MarkTakeover`): a read
//   in progress is passed over at once, a write in progress is waited for,
//   bounded, so no file is closed under a read or write.
//
// A new thread that reads or writes a file, or a closing of files that does
// not go through `MarkTakeover`, breaks it.
#pragma once

#include <atomic>

#include "platform/process.h"

namespace zeph::diag {

// Makes the calling thread the one that ends the process. False when another
// thread already is; true again for the thread that holds the ending.
bool claimEnding();

// Makes the calling thread the one that ends the process, or, when another
// thread already is, stops the calling thread here for good: whatever it was
// about to report or release is the ending thread's to decide.
void claimEndingOrPark();

// Whether a thread other than the calling one has begun to end the process.
bool endingHeldElsewhere();

// Whether a read or write of one file is in progress. Set by the thread that
// reads or writes it (`BusyHold`), and by the ending (`MarkTakeover`) before
// the file is closed. Once the ending has taken a mark, no read or write of
// the file starts again: a thread that marks it afterwards finds the ending
// begun, gives the mark back and stops for good.
class BusyMark {
 public:
  BusyMark() = default;
  BusyMark(const BusyMark&) = delete;
  BusyMark& operator=(const BusyMark&) = delete;

 private:
  friend class BusyHold;
  friend class MarkTakeover;
  friend void giveBackAndClaimEndingOrPark(BusyMark& mark);
  std::atomic<bool> busy_{false};
};

// Whether the marks are set with plain stores, the ending paying for their
// order (see `MarkTakeover`). Settled by `settleBusyMarks`; read only by the
// thread that reads and writes the files.
extern bool plainBusyMarks;

// Settles how the marks are set, once the console events are started and
// before the first mark is set.
void settleBusyMarks();

// For a thread that met a failure on a file while holding its mark, or while
// opening it: gives the mark back, since no call on the file is in progress
// any more, so that an ending already under way on another thread closes the
// file at once instead of waiting its whole bound; then claims the ending or
// stops here for good.
void giveBackAndClaimEndingOrPark(BusyMark& mark);

// Holds a file's busy mark while it is read or written: for the target, one
// line's write (the first line's with its cut); for the source, the reading
// of every line up to the next kept one, dropped lines and reads of the file
// included, all of which the ending passes over, since a read damages
// nothing. Once the process has begun to end, no new hold is taken: the
// thread stops here, before it reads or writes.
class BusyHold {
 public:
  // Taken for every kept line, so defined here, where the loop can have it
  // in line.
  explicit BusyHold(BusyMark& mark) : mark_(mark) {
    // The mark must be seen by an ending that takes it from now on, or this
    // thread must see that the process has begun to end: a store, then a
    // load of what another thread stores, kept in that order. Only the ending
    // ever takes a mark from this thread, and it does so only once it holds
    // the ending and has ordered every other thread (`MarkTakeover`). So a
    // plain store is enough, and only the compiler needs holding back: stored
    // before the ending's barrier, the mark is seen by the ending; stored
    // after it, it is followed by a look that sees the ending, and the thread
    // stops. Without that barrier, the mark is set by an exchange, which
    // orders itself, at the cost of a locked instruction on every line.
    if (plainBusyMarks) {
      mark_.busy_.store(true, std::memory_order_relaxed);
      std::atomic_signal_fence(std::memory_order_seq_cst);
    } else if (mark_.busy_.exchange(true)) {
      // Taken by the ending: the file is closed or about to be.
      platform::parkThread();
    }
    if (endingHeldElsewhere()) {
      // Whatever the ending waits for, it is not this call, which never starts.
      mark_.busy_.store(false);
      platform::parkThread();
    }
  }
  // Release is enough here: whoever takes the mark next must see this
  // read's or write's effects, and nothing in this thread has to wait for
  // that.
  ~BusyHold() { mark_.busy_.store(false, std::memory_order_release); }
  BusyHold(const BusyHold&) = delete;
  BusyHold& operator=(const BusyHold&) = delete;

 private:
  BusyMark& mark_;
};

// What the ending does with a file that another thread is reading or writing
// when the ending comes to close it.
enum class WorkInProgress {
  // Passed over at once: a read damages nothing, and a FIFO source may keep
  // it waiting for ever.
  PassedOver,
  // Waited for, up to a bound counted from the claim of the ending: a target
  // write cut off by the end of the process could leave part of a line, or a
  // first line followed by the former target. Past the bound the file is
  // passed over.
  WaitedFor,
};

// The ending's side: made by the thread that holds the ending, once, before
// it closes any file; it takes each file's mark before the file is closed.
class MarkTakeover {
 public:
  // Makes every other thread pass a full memory barrier, where the system
  // can (`plainBusyMarks`): a mark stored before this is seen by `take`; one
  // stored after it is followed by a look at the ending, which is claimed,
  // so no new read or write starts.
  MarkTakeover();
  MarkTakeover(const MarkTakeover&) = delete;
  MarkTakeover& operator=(const MarkTakeover&) = delete;

  // Takes the mark; false when a read or write in progress keeps it past
  // what `inProgress` allows, and the file must then be left open.
  bool take(BusyMark& mark, WorkInProgress inProgress);
};

}  // namespace zeph::diag
