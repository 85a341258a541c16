// The fault seam on Windows: stand-ins for the system's routines that the
// program's objects call, put in their place by the linker. The program
// calls a system routine through its import entry, a pointer named
// __imp_NAME that the loader fills in; linked with --wrap=__imp_NAME, the
// program's objects read the seam's pointer __wrap___imp_NAME instead,
// which leads to the stand-in here, while the seam reaches the system's
// own routine through __real___imp_NAME. The program's objects are the
// shipped ones, unchanged. A call that is not chosen goes straight through.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "seam/fault_plan.h"

// The system's own entries, and the C library's allocator.
extern "C" {
extern decltype(&CreateFileA) __real___imp_CreateFileA;
extern decltype(&GetFullPathNameA) __real___imp_GetFullPathNameA;
extern decltype(&ReadFile) __real___imp_ReadFile;
extern decltype(&WriteFile) __real___imp_WriteFile;
extern decltype(&SetEndOfFile) __real___imp_SetEndOfFile;
extern decltype(&CloseHandle) __real___imp_CloseHandle;
extern decltype(&SetConsoleCtrlHandler) __real___imp_SetConsoleCtrlHandler;
extern decltype(&LoadLibraryA) __real___imp_LoadLibraryA;
void* __real_malloc(size_t size);
extern void* (*__real___imp_malloc)(size_t);
}

namespace zeph::seam {
namespace {

bool isStandardStream(HANDLE handle) {
  return handle == GetStdHandle(STD_INPUT_HANDLE) || handle == GetStdHandle(STD_OUTPUT_HANDLE) ||
         handle == GetStdHandle(STD_ERROR_HANDLE);
}

// The notes file, opened on the first note; none when none is asked for.
HANDLE notesFile() {
  static const HANDLE file = [] {
    const char* path = std::getenv("ZEPH_SEAM_NOTES");
    if (path == nullptr || *path == '\0') return INVALID_HANDLE_VALUE;
    return __real___imp_CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  }();
  return file;
}

// One line "KIND WHAT", in one write.
void note(std::string_view kind, std::string_view what) {
  const HANDLE file = notesFile();
  if (file == INVALID_HANDLE_VALUE) return;
  char line[512];
  const int length = std::snprintf(line, sizeof line, "%.*s %.*s\n", static_cast<int>(kind.size()), kind.data(),
                                   static_cast<int>(what.size()), what.data());
  if (length <= 0) return;
  DWORD written = 0;
  __real___imp_WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
}

void noteClose(HANDLE handle) {
  if (notesFile() == INVALID_HANDLE_VALUE) return;
  char name[MAX_PATH + 8];
  const DWORD length = GetFinalPathNameByHandleA(handle, name, MAX_PATH, FILE_NAME_NORMALIZED);
  if (length == 0 || length >= MAX_PATH) return;
  const std::string_view full(name, length);
  note("close", full.substr(full.find_last_of("\\/") + 1));
}

BOOL refuseWith(int error) {
  SetLastError(static_cast<DWORD>(error));
  return FALSE;
}

// A held call needs the console-event tests, which run on Linux only.
[[noreturn]] void noHoldHere() {
  std::fprintf(stderr, "zeph2morva_faulty: cannot read ZEPH_SEAM_FAULTS=: no held calls on Windows\n");
  std::_Exit(static_cast<int>(kUnreadableSetting));
}

HANDLE WINAPI createFile(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD creation,
                         DWORD flags, HANDLE model) {
  if (const auto error = refusal(Call::Open)) {
    SetLastError(static_cast<DWORD>(*error));
    return INVALID_HANDLE_VALUE;
  }
  return __real___imp_CreateFileA(name, access, share, security, creation, flags, model);
}

DWORD WINAPI getFullPathName(LPCSTR name, DWORD room, LPSTR into, LPSTR* filePart) {
  if (refusal(Call::FullName)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return __real___imp_GetFullPathNameA(name, room, into, filePart);
}

BOOL WINAPI readFile(HANDLE file, LPVOID into, DWORD count, LPDWORD read, LPOVERLAPPED overlapped) {
  if (!isStandardStream(file)) {
    if (const auto error = refusal(Call::Read)) return refuseWith(*error);
  }
  return __real___imp_ReadFile(file, into, count, read, overlapped);
}

BOOL WINAPI writeFile(HANDLE file, LPCVOID bytes, DWORD count, LPDWORD written, LPOVERLAPPED overlapped) {
  if (file == GetStdHandle(STD_ERROR_HANDLE)) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%lu", static_cast<unsigned long>(count));
    note("standard-error", digits);
    // The text goes nowhere, as to a reader that is gone.
    if (refusal(Call::StandardError)) return refuseWith(ERROR_NO_DATA);
  }
  if (isStandardStream(file)) return __real___imp_WriteFile(file, bytes, count, written, overlapped);
  const WriteFate fate = nextWrite();
  if (fate.hold) noHoldHere();
  if (fate.refusedWith) return refuseWith(*fate.refusedWith);
  if (fate.takesOnly && *fate.takesOnly < count) count = static_cast<DWORD>(*fate.takesOnly);
  return __real___imp_WriteFile(file, bytes, count, written, overlapped);
}

BOOL WINAPI setEndOfFile(HANDLE file) {
  const CutFate fate = nextCut();
  if (fate.hold) noHoldHere();
  if (fate.refusedWith) return refuseWith(*fate.refusedWith);
  return __real___imp_SetEndOfFile(file);
}

// Only a file's handle is a file's close; the C run-time's start-up and
// its threads' library close handles of other kinds (events, threads),
// which have no file type.
BOOL WINAPI closeHandle(HANDLE handle) {
  if (isStandardStream(handle) || GetFileType(handle) == FILE_TYPE_UNKNOWN) return __real___imp_CloseHandle(handle);
  noteClose(handle);
  const auto error = refusal(Call::Close);
  const BOOL closed = __real___imp_CloseHandle(handle);
  if (error) return refuseWith(*error);
  return closed;
}

BOOL WINAPI setConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  // No room left in the system's list of handlers.
  if (refusal(Call::ConsoleEvents)) return refuseWith(ERROR_NOT_ENOUGH_MEMORY);
  return __real___imp_SetConsoleCtrlHandler(handler, add);
}

// A walk of the stack begins by loading the system's stack walker; without
// it there is no frame to show.
HMODULE WINAPI loadLibrary(LPCSTR name) {
  if (name != nullptr && _stricmp(name, "imagehlp.dll") == 0 && refusal(Call::StackWalk)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return __real___imp_LoadLibraryA(name);
}

void* allocate(size_t size) {
  if (refusesMemory(size)) return nullptr;
  return __real_malloc(size);
}

void* allocateThroughImport(size_t size) {
  if (refusesMemory(size)) return nullptr;
  return __real___imp_malloc(size);
}

}  // namespace
}  // namespace zeph::seam

extern "C" {
decltype(&CreateFileA) __wrap___imp_CreateFileA = &zeph::seam::createFile;
decltype(&GetFullPathNameA) __wrap___imp_GetFullPathNameA = &zeph::seam::getFullPathName;
decltype(&ReadFile) __wrap___imp_ReadFile = &zeph::seam::readFile;
decltype(&WriteFile) __wrap___imp_WriteFile = &zeph::seam::writeFile;
decltype(&SetEndOfFile) __wrap___imp_SetEndOfFile = &zeph::seam::setEndOfFile;
decltype(&CloseHandle) __wrap___imp_CloseHandle = &zeph::seam::closeHandle;
decltype(&SetConsoleCtrlHandler) __wrap___imp_SetConsoleCtrlHandler = &zeph::seam::setConsoleCtrlHandler;
decltype(&LoadLibraryA) __wrap___imp_LoadLibraryA = &zeph::seam::loadLibrary;
void* (*__wrap___imp_malloc)(size_t) = &zeph::seam::allocateThroughImport;
void* __wrap_malloc(size_t size) { return zeph::seam::allocate(size); }
}
