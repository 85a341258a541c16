// A second Windows process for the tests of the Windows program under Wine:
//   wine_helper hold FILE   opens FILE for reading without sharing it for
//                           writing, says "held" on standard output and
//                           keeps it until standard input ends;
//   wine_helper text CODE   writes the system's own text for the error code
//                           to standard output, exactly as the system gives it;
//   wine_helper run DIR EXE runs EXE in the folder DIR and writes the exit
//                           status that it, a Windows parent, sees.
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
  if (length == 0) return 1;
  say(std::string(message, length));
  return 0;
}

int run(const char* folder, const char* program) {
  std::string commandLine = std::string("\"") + program + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder, &startup, &process)) {
    say("not started " + std::to_string(GetLastError()) + "\n");
    return 1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  char text[32];
  std::snprintf(text, sizeof text, "exit 0x%08lX\n", static_cast<unsigned long>(status));
  say(text);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "hold") == 0) return hold(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "text") == 0) return text(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "run") == 0) return run(argv[2], argv[3]);
  say("usage: wine_helper hold FILE | text CODE | run DIR EXE\n");
  return 2;
}
