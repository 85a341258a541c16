#include "platform/stack_walk.h"

#include <windows.h>

#include <imagehlp.h>
// The header makes StackWalk a macro, which would rename this program's own
// StackWalk type.
#undef StackWalk

#include <cstring>

// The stack walker is used in its x64 forms, whose frames and callbacks carry
// 64-bit addresses; other processors go without a traceback.
#if defined(__x86_64__) || defined(_M_X64)
#define ZEPH_STACK_WALKABLE 1
#else
#define ZEPH_STACK_WALKABLE 0
#endif

namespace zeph::platform {

#if ZEPH_STACK_WALKABLE
namespace {

using StackWalkCall = BOOL(WINAPI*)(DWORD, HANDLE, HANDLE, STACKFRAME64*, PVOID, PREAD_PROCESS_MEMORY_ROUTINE64,
                                    PFUNCTION_TABLE_ACCESS_ROUTINE64, PGET_MODULE_BASE_ROUTINE64,
                                    PTRANSLATE_ADDRESS_ROUTINE64);
using SymInitializeCall = BOOL(WINAPI*)(HANDLE, PCSTR, BOOL);
using SymCleanupCall = BOOL(WINAPI*)(HANDLE);

// Module names of the last walk, kept per thread so the views stay valid.
thread_local char imageNames[kMostStackFrames][MAX_PATH];

template <typename Call>
Call lookUp(HMODULE library, const char* name) {
  // Through the generic function type, which any function pointer may pass.
  return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

struct Walker {
  StackWalkCall stackWalk = nullptr;
  SymInitializeCall symInitialize = nullptr;
  SymCleanupCall symCleanup = nullptr;
  PFUNCTION_TABLE_ACCESS_ROUTINE64 functionTableAccess = nullptr;

  bool complete() const { return stackWalk && symInitialize && symCleanup && functionTableAccess; }
};

// Found when the first traceback is made; the program runs without it when
// the library or one of its calls is missing.
const Walker& walker() {
  static const Walker found = [] {
    Walker calls;
    if (const HMODULE library = LoadLibraryA("imagehlp.dll")) {
      calls.stackWalk = lookUp<StackWalkCall>(library, "StackWalk64");
      calls.symInitialize = lookUp<SymInitializeCall>(library, "SymInitialize");
      calls.symCleanup = lookUp<SymCleanupCall>(library, "SymCleanup");
      calls.functionTableAccess = lookUp<PFUNCTION_TABLE_ACCESS_ROUTINE64>(library, "SymFunctionTableAccess64");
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
  const std::string_view path(name, length);
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

}  // namespace

std::optional<StackWalk> walkStack(std::span<StackFrame> frames) {
  const Walker& calls = walker();
  if (!calls.complete()) return std::nullopt;
  const HANDLE process = GetCurrentProcess();
  const HANDLE thread = GetCurrentThread();
  if (!calls.symInitialize(process, nullptr, TRUE)) return std::nullopt;

  CONTEXT context;
  std::memset(&context, 0, sizeof context);
  RtlCaptureContext(&context);
  STACKFRAME64 frame;
  std::memset(&frame, 0, sizeof frame);
  frame.AddrPC.Offset = context.Rip;
  frame.AddrFrame.Offset = context.Rbp;
  frame.AddrStack.Offset = context.Rsp;
  frame.AddrPC.Mode = AddrModeFlat;
  frame.AddrFrame.Mode = AddrModeFlat;
  frame.AddrStack.Mode = AddrModeFlat;

  StackWalk walk;
  // The first frame is this function's own.
  bool own = true;
  while (walk.count < frames.size() && walk.count < kMostStackFrames &&
         calls.stackWalk(IMAGE_FILE_MACHINE_AMD64, process, thread, &frame, &context, nullptr,
                         calls.functionTableAccess, nullptr, nullptr)) {
    if (frame.AddrPC.Offset == 0) break;
    if (own) {
      own = false;
      continue;
    }
    StackFrame& shown = frames[walk.count];
    shown.programCounter = static_cast<std::uintptr_t>(frame.AddrPC.Offset);
    shown.image = imageAt(shown.programCounter, walk.count);
    // The walker gives no routine names.
    shown.routine = {};
    ++walk.count;
  }
  calls.symCleanup(process);
  return walk;
}

#else

std::optional<StackWalk> walkStack(std::span<StackFrame>) { return std::nullopt; }

#endif

}  // namespace zeph::platform
