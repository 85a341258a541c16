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
//   hold-write:N:MS[:END]  the N-th write to a file is held in progress (below)
//   cut:N:ERROR            the N-th cut of a file is refused
//   hold-cut:N:MS[:END]    the N-th cut is held in progress (below)
//   close:N:ERROR          the N-th close of a file is refused; the file is released all the same
//   memory:N               the N-th allocation (the C library's allocator, or a mapping of
//                          fresh memory) is refused
//   memory-size:BYTES      every allocation of exactly BYTES bytes is refused (several may be given)
//   thread:N               the N-th thread cannot be started
//   stack-walk:N           the N-th walk of the stack finds no frame
//   standard-error:N       the N-th write to standard error takes nothing: its text goes nowhere
//
// ERROR is the system's own error code (an errno value on Linux, a Windows
// error code on Windows), never 0. Writes, short writes and held writes
// count the same calls, as do cuts and held cuts.
//
// A held call is a console event's moment: a held write writes the first
// half of its bytes, a held cut nothing, and then waits until a signal
// interrupts the wait (or, while the program waits for its events on a
// thread of their own, until that thread takes one), and MS milliseconds
// more. Then END says how it ends: left out, the rest is written (or the
// cut made); "short", the write returns the half as a short count; an
// ERROR, the call is refused with it, the half written staying, but for a
// write refused as interrupted (EINTR), which writes nothing at all, as the
// system's own write does once it has written something.
//
// With ZEPH_SEAM_NOTES=FILE the seam adds a line to FILE for each of these,
// the kind of call first:
//
//   standard-error BYTES   every write to standard error, with its byte count
//   close NAME             every file closed (not a standard stream), the last part of its name
//   write held, write event, write released, write short, write refused
//   cut held, cut event, cut released, cut refused
//                          a held call as it goes: held, the event that ended the wait, and how it ended
//   events ready           the program waits for console events (a handler set or a wait begun)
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
  Thread,
  StackWalk,
  StandardError,
};

// What follows N in a setting.
enum class Value {
  None,          // nothing
  SystemError,   // the error code to refuse with
  Bytes,         // a byte count
  Milliseconds,  // the time a held call waits past its event, then optionally its END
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
    {Call::Thread, "thread", Value::None},
    {Call::StackWalk, "stack-walk", Value::None},
    {Call::StandardError, "standard-error", Value::None},
}};
// Every allocation of one of these sizes is refused.
inline constexpr std::string_view kMemorySizeName = "memory-size";

inline constexpr std::uint32_t kUnreadableSetting = 125;

// Counts this call of its kind; the system error code to refuse it with
// when it is a chosen one (0 for a kind that reports none), else nothing.
std::optional<int> refusal(Call call);

// How a held call ends once its wait is over.
enum class HoldEnd { Finished, Short, Refused };

struct Hold {
  long milliseconds = 0;  // waited past the event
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
