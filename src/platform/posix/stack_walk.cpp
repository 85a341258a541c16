#include "platform/stack_walk.h"

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

namespace zeph::platform {
namespace {

// Demangled names of the last walk, kept per thread so the views stay valid.
thread_local char* demangled[kMostStackFrames];

std::string_view baseName(const char* path) {
  if (path == nullptr) return {};
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

// The routine that holds the address, when the symbol table really says so:
// the nearest exported symbol below an address is no answer if the address
// lies past that symbol's end.
std::string_view routineAt(void* address, int slot) {
  Dl_info info{};
  void* entry = nullptr;
  if (dladdr1(address, &info, &entry, RTLD_DL_SYMENT) == 0) return {};
  const auto* symbol = static_cast<const ElfW(Sym)*>(entry);
  if (info.dli_sname == nullptr || info.dli_saddr == nullptr || symbol == nullptr) return {};
  const auto start = reinterpret_cast<std::uintptr_t>(info.dli_saddr);
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  if (at < start || at >= start + symbol->st_size) return {};
  int status = 0;
  std::free(demangled[slot]);
  demangled[slot] = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
  return status == 0 && demangled[slot] != nullptr ? demangled[slot] : info.dli_sname;
}

}  // namespace

std::optional<StackWalk> walkStack(std::span<StackFrame> frames) {
  void* addresses[kMostStackFrames];
  const int found = backtrace(addresses, static_cast<int>(kMostStackFrames));
  if (found <= 1) return std::nullopt;
  StackWalk walk;
  // The first address is this function's own frame.
  for (int i = 1; i < found && walk.count < frames.size(); ++i) {
    StackFrame& frame = frames[walk.count++];
    frame.programCounter = reinterpret_cast<std::uintptr_t>(addresses[i]);
    // A return address may lie just past the end of its caller (after a
    // call that never returns); the call itself is one byte earlier.
    void* const call = static_cast<char*>(addresses[i]) - 1;
    Dl_info info{};
    frame.image = dladdr(call, &info) != 0 ? baseName(info.dli_fname) : std::string_view();
    frame.routine = routineAt(call, i);
  }
  return walk;
}

}  // namespace zeph::platform
