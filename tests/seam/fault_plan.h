// What the test build of the program does to the system calls beneath its
// platform layer, as the test that starts it chose in the environment:
//
//   ZEPH_SEAM_FAULTS=KIND:N:VALUE[,KIND:N:VALUE...]
//
// "N" counts the calls of the kind from 1; "N+" chooses the N-th call and
// every later one. By KIND:
//
//   open:N:ERROR           the N-th open is refused (a read-only retry is an open too)
//   full-name:N            the N-th look-up of the working folder finds none
//   read:N:ERROR           the N-th read of a file (not a standard stream) is refused
//   write:N:ERROR          the N-th write to a file is refused
//   short-write:N:BYTES    the N-th write to a file takes only its first BYTES bytes
//   hold-write:N:MS[:ERROR]
//                          the N-th write to a file is held in progress (below)
//   cut:N:ERROR            the N-th cut of a file is refused
//   hold-cut:N:MS[:ERROR]  the N-th cut is held in progress (below)
//   close:N:ERROR          the N-th close of a file is refused; the file is released all the same
//   memory:N               the N-th allocation (the C library's allocator, or a mapping of
//                          fresh memory) is refused
//   memory-size:BYTES      every allocation of exactly BYTES bytes is refused (several may be given)
//   console-events:N       the N-th setting-up of the console events is refused (on Linux
//                          each event signal's handler is one, on Windows the one handler
//                          routine of the console)
//   stack-walk:N           the N-th walk of the stack finds no frame
//   standard-error:N       the N-th write to standard error takes nothing: its text goes nowhere
//
// ERROR is the system's own error code (an errno value on Linux, a Windows
// error code on Windows), never 0. Writes, short writes and held writes
// count the same calls, as do cuts and held cuts.
//
// A held call is a file that stops taking bytes at a console event's
// moment (on Linux; on Windows a held call ends the run as an unreadable
// setting does). A held write writes the first half of its bytes, a held
// cut nothing, and each then waits until the program's handler takes a
// console-event signal, which breaks the call off as the system breaks off
// a call under way: the write with the half written (a short count), the
// cut as interrupted (EINTR). From then until MS milliseconds after the
// event the file takes nothing: a write to it finds no room (EAGAIN), a cut
// is broken off again (EINTR), and a wait for it (ppoll) waits on, until the
// MS are over or the wait's own time is. After that the rest of the write is
// written and the cut made, or, with an ERROR, the first of them tried is
// refused with it, the half written staying. These later writes and cuts
// of the file finish the held call: no kind counts them.
//
// With ZEPH_SEAM_NOTES=FILE the seam adds a line to FILE for each of these,
// the kind of call first:
//
//   standard-error BYTES   every write to standard error, with its byte count
//   close NAME             every file closed (not a standard stream), the last part of its name
//   write held, write event, write released, write refused
//   cut held, cut event, cut released, cut refused
//                          a held call as it goes: held, the event that broke it off, and how the
//                          file took the rest once the hold was over
//   events ready           every console-event signal has the program's handler, or stays
//                          ignored as the program was started with it
//   event during a write, event between writes
//                          each console-event signal taken, and whether a write or
//                          cut of a file was in progress
//
// A setting the seam cannot read ends the run at once with
// kUnreadableSetting, so that a mistyped test fails instead of passing for
// want of a fault.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zeph::seam {

enum class Call {
  Open,
  FullName,
  Read,
  Write,
  ShortWrite,
  HoldWrite,
  Cut,
  HoldCut,
  Close,
  Memory,
  ConsoleEvents,
  StackWalk,
  StandardError,
};

// What follows N in a setting.
enum class Value {
  None,          // nothing
  SystemError,   // the error code to refuse with
  Bytes,         // a byte count
  Milliseconds,  // how long past its event a held call's file takes nothing, then optionally an ERROR
};

struct Kind {
  Call call;
  std::string_view name;
  Value value;
};

inline constexpr std::array<Kind, 13> kKinds = {{
    {Call::Open, "open", Value::SystemError},
    {Call::FullName, "full-name", Value::None},
    {Call::Read, "read", Value::SystemError},
    {Call::Write, "write", Value::SystemError},
    {Call::ShortWrite, "short-write", Value::Bytes},
    {Call::HoldWrite, "hold-write", Value::Milliseconds},
    {Call::Cut, "cut", Value::SystemError},
    {Call::HoldCut, "hold-cut", Value::Milliseconds},
    {Call::Close, "close", Value::SystemError},
    {Call::Memory, "memory", Value::None},
    {Call::ConsoleEvents, "console-events", Value::None},
    {Call::StackWalk, "stack-walk", Value::None},
    {Call::StandardError, "standard-error", Value::None},
}};
// Every allocation of one of these sizes is refused.
inline constexpr std::string_view kMemorySizeName = "memory-size";

inline constexpr std::uint32_t kUnreadableSetting = 125;

// Counts this call of its kind; the system error code to refuse it with
// when it is a chosen one (0 for a kind that reports none), else nothing.
std::optional<int> refusal(Call call);

// What the file of a held call does once its hold is over.
enum class HoldEnd { Finished, Refused };

struct Hold {
  long milliseconds = 0;  // past the event, the file taking nothing
  HoldEnd end = HoldEnd::Finished;
  int error = 0;  // for HoldEnd::Refused
};

// What becomes of the next write to a file: it is counted once for each of
// write, short-write and hold-write.
struct WriteFate {
  std::optional<int> refusedWith;
  std::optional<std::size_t> takesOnly;  // a short write of this many bytes
  std::optional<Hold> hold;
};
WriteFate nextWrite();

// What becomes of the next cut: counted for cut and hold-cut.
struct CutFate {
  std::optional<int> refusedWith;
  std::optional<Hold> hold;
};
CutFate nextCut();

// Counts one allocation of `bytes`; true when it is refused.
bool refusesMemory(std::size_t bytes);

}  // namespace zeph::seam
