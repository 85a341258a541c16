#include "platform/stack_walk.h"

#include <windows.h>

#include <imagehlp.h>
// The header names the walking call after the program's own walk result.
#undef StackWalk

#include <cstring>

namespace zeph::platform {
namespace {

// The stack walker's calls, in the forms that fit the processor: on x64 the
// walker's frames and callbacks carry 64-bit addresses.
#if defined(__x86_64__) || defined(_M_X64)
#define ZEPH_STACK_WALKABLE 1
constexpr DWORD kMachine = IMAGE_FILE_MACHINE_AMD64;
constexpr const char* kStackWalkName = "StackWalk64";
constexpr const char* kFunctionTableAccessName = "SymFunctionTableAccess64";
using WalkFrame = STACKFRAME64;
using FunctionTableAccess = PFUNCTION_TABLE_ACCESS_ROUTINE64;
using StackWalkCall = BOOL(WINAPI*)(DWORD, HANDLE, HANDLE, WalkFrame*, PVOID, PREAD_PROCESS_MEMORY_ROUTINE64,
                                    FunctionTableAccess, PGET_MODULE_BASE_ROUTINE64, PTRANSLATE_ADDRESS_ROUTINE64);
void startFrame(WalkFrame& frame, const CONTEXT& context) {
  frame.AddrPC.Offset = context.Rip;
  frame.AddrFrame.Offset = context.Rbp;
  frame.AddrStack.Offset = context.Rsp;
}
#elif defined(__i386__) || defined(_M_IX86)
#define ZEPH_STACK_WALKABLE 1
constexpr DWORD kMachine = IMAGE_FILE_MACHINE_I386;
constexpr const char* kStackWalkName = "StackWalk";
constexpr const char* kFunctionTableAccessName = "SymFunctionTableAccess";
using WalkFrame = STACKFRAME;
using FunctionTableAccess = PFUNCTION_TABLE_ACCESS_ROUTINE;
using StackWalkCall = BOOL(WINAPI*)(DWORD, HANDLE, HANDLE, WalkFrame*, PVOID, PREAD_PROCESS_MEMORY_ROUTINE,
                                    FunctionTableAccess, PGET_MODULE_BASE_ROUTINE, PTRANSLATE_ADDRESS_ROUTINE);
void startFrame(WalkFrame& frame, const CONTEXT& context) {
  frame.AddrPC.Offset = context.Eip;
  frame.AddrFrame.Offset = context.Ebp;
  frame.AddrStack.Offset = context.Esp;
}
#define ZEPH_STACK_WALKABLE 0
#endif

using SymInitializeCall = BOOL(WINAPI*)(HANDLE, PCSTR, BOOL);
using SymCleanupCall = BOOL(WINAPI*)(HANDLE);

constexpr std::size_t kMostFrames = 64;

// Module names of the last walk, kept per thread so the views stay valid.
thread_local char imageNames[kMostFrames][MAX_PATH];

template <typename Call>
Call lookUp(HMODULE library, const char* name) {
  // Through the generic function type, which any function pointer may pass.
  return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

#if ZEPH_STACK_WALKABLE
struct Walker {
  StackWalkCall stackWalk = nullptr;
  SymInitializeCall symInitialize = nullptr;
  SymCleanupCall symCleanup = nullptr;
  FunctionTableAccess functionTableAccess = nullptr;

  bool complete() const { return stackWalk && symInitialize && symCleanup && functionTableAccess; }
};

// Found when the first traceback is made; the program runs without it when
// the library or one of its calls is missing.
const Walker& walker() {
  static const Walker found = [] {
    Walker calls;
    if (const HMODULE library = LoadLibraryA("imagehlp.dll")) {
      calls.stackWalk = lookUp<StackWalkCall>(library, kStackWalkName);
      calls.symInitialize = lookUp<SymInitializeCall>(library, "SymInitialize");
      calls.symCleanup = lookUp<SymCleanupCall>(library, "SymCleanup");
      calls.functionTableAccess = lookUp<FunctionTableAccess>(library, kFunctionTableAccessName);
    }
    return calls;
  }();
  return found;
}

// The file name and extension of the module that holds the address.
std::string_view imageAt(std::uintptr_t address, std::size_t slot) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCSTR>(address), &module)) {
    return {};
  }
  char* name = imageNames[slot];
  const DWORD length = GetModuleFileNameA(module, name, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  std::string_view path(name, length);
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

#endif

}  // namespace

std::optional<StackWalk> walkStack(std::span<StackFrame> frames) {
#if !ZEPH_STACK_WALKABLE
  static_cast<void>(frames);
  return std::nullopt;
#else
    const Walker& calls = walker();
    if (!calls.complete()) return std::nullopt;
    const HANDLE process = GetCurrentProcess();
    const HANDLE thread = GetCurrentThread();
    if (!calls.symInitialize(process, nullptr, TRUE)) return std::nullopt;

    CONTEXT context;
    std::memset(&context, 0, sizeof context);
    RtlCaptureContext(&context);
    WalkFrame frame;
    std::memset(&frame, 0, sizeof frame);
    startFrame(frame, context);
    frame.AddrPC.Mode = AddrModeFlat;
    frame.AddrFrame.Mode = AddrModeFlat;
    frame.AddrStack.Mode = AddrModeFlat;

    StackWalk walk;
    // The first frame is this function's own.
    bool own = true;
    while (walk.count < frames.size() && walk.count < kMostFrames &&
           calls.stackWalk(kMachine, process, thread, &frame, &context, nullptr, calls.functionTableAccess, nullptr,
                           nullptr)) {
      if (frame.AddrPC.Offset == 0) break;
      if (own) {
        own = false;
        continue;
      }
      StackFrame& shown = frames[walk.count];
      shown.programCounter = static_cast<std::uintptr_t>(frame.AddrPC.Offset);
      shown.image = imageAt(shown.programCounter, walk.count);
      shown.routine = {};
      ++walk.count;
    }
    calls.symCleanup(process);
    return walk;
#endif
}

}  // namespace zeph::platform
