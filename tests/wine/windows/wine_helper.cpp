// A second Windows process for the tests of the Windows program under Wine:
//   wine_helper hold FILE   opens FILE for reading without sharing it for
//                           writing, says "held" on standard output and
//                           keeps it until standard input ends;
//   wine_helper text CODE   writes the system's own text for the error code
//                           to standard output, exactly as the system gives it
//                           (none: status 1 and "FormatMessageA refused, error N");
//   wine_helper run DIR EXE runs EXE in the folder DIR and writes the exit
//                           status that it, a Windows parent, sees;
//   wine_helper run DIR EXE ERR
//                           the same, with no standard input or output, and
//                           as standard error "pipe" (a pipe whose bytes
//                           follow the status line), "none" (a null handle),
//                           "invalid" (INVALID_HANDLE_VALUE) or "closed" (the
//                           value of a handle closed again before the start).
//   wine_helper quiet DIR EXE HOW
//                           the same as "run", with control-C switched off
//                           for EXE: HOW is "group" (a process group of its
//                           own) or "ignored" (turned off in this process,
//                           which EXE inherits).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void say(const std::string& text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

int hold(const char* name) {
  const HANDLE file =
      CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    say("refused " + std::to_string(GetLastError()) + "\n");
    return 1;
  }
  say("held\n");
  char block[256];
  DWORD count = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), block, sizeof block, &count, nullptr) && count > 0) {
  }
  CloseHandle(file);
  return 0;
}

int text(const char* code) {
  char message[512];
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      static_cast<DWORD>(std::strtoul(code, nullptr, 10)), 0, message,
                                      sizeof message, nullptr);
  if (length == 0) {
    say("FormatMessageA refused, error " + std::to_string(GetLastError()) + "\n");
    return 1;
  }
  say(std::string(message, length));
  return 0;
}

// The standard error handle a parent hands its child, as the command
// line names it.
struct ErrorChoice {
  bool pipe = false;
  HANDLE handle = nullptr;
};

bool chooseError(const char* name, ErrorChoice& choice) {
  if (std::strcmp(name, "pipe") == 0) {
    choice.pipe = true;
  } else if (std::strcmp(name, "none") == 0) {
    choice.handle = nullptr;
  } else if (std::strcmp(name, "invalid") == 0) {
    choice.handle = INVALID_HANDLE_VALUE;
  } else if (std::strcmp(name, "closed") == 0) {
    // A parent's stale handle: it named a file here once, and names nothing now.
    choice.handle = CreateFileA("NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (choice.handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(choice.handle);
  } else {
    return false;
  }
  return true;
}

// How the parent starts its child: in a process group of its own or not.
struct StartFlags {
  DWORD creation = 0;
};

int run(const char* folder, const char* program, const char* error, StartFlags flags = {}) {
  std::string commandLine = std::string("\"") + program + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  ErrorChoice choice;
  HANDLE errorReader = nullptr;
  if (error != nullptr) {
    if (!chooseError(error, choice)) {
      say("no such standard error: " + std::string(error) + "\n");
      return 2;
    }
    // The child inherits handles, but none of this process's own: what a
    // number names in the child is only what the child itself opened.
    for (const DWORD which : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
      SetHandleInformation(GetStdHandle(which), HANDLE_FLAG_INHERIT, 0);
    }
    if (choice.pipe) {
      SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
      if (!CreatePipe(&errorReader, &choice.handle, &inheritable, 0)) {
        say("no pipe " + std::to_string(GetLastError()) + "\n");
        return 1;
      }
      SetHandleInformation(errorReader, HANDLE_FLAG_INHERIT, 0);
    }
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = nullptr;
    startup.hStdError = choice.handle;
  }
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags.creation, nullptr, folder, &startup,
                      &process)) {
    say("not started " + std::to_string(GetLastError()) + "\n");
    return 1;
  }
  std::string errorBytes;
  if (choice.pipe) {
    // Only the child holds the writing end now: the reads end with it.
    CloseHandle(choice.handle);
    char block[4096];
    DWORD count = 0;
    while (ReadFile(errorReader, block, sizeof block, &count, nullptr) && count > 0) errorBytes.append(block, count);
    CloseHandle(errorReader);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  char text[32];
  std::snprintf(text, sizeof text, "exit 0x%08lX\n", static_cast<unsigned long>(status));
  say(text + errorBytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "hold") == 0) return hold(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "text") == 0) return text(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "run") == 0) return run(argv[2], argv[3], nullptr);
  if (argc == 5 && std::strcmp(argv[1], "run") == 0) return run(argv[2], argv[3], argv[4]);
  if (argc == 5 && std::strcmp(argv[1], "quiet") == 0) {
    if (std::strcmp(argv[4], "group") == 0) return run(argv[2], argv[3], nullptr, {CREATE_NEW_PROCESS_GROUP});
    if (std::strcmp(argv[4], "ignored") == 0 && SetConsoleCtrlHandler(nullptr, TRUE)) {
      return run(argv[2], argv[3], nullptr);
    }
  }
  say("usage: wine_helper hold FILE | text CODE | run DIR EXE [pipe|none|invalid|closed] | quiet DIR EXE group|ignored\n");
  return 2;
}
