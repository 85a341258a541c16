#include "support/run_converter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace zeph::testing {
std::string converterPath() { return ZEPH2MORVA_BINARY; }
std::string faultLibraryPath() { return ZEPH_FAULT_LIBRARY; }

std::vector<std::string> converterLauncher() {
#ifdef ZEPH2MORVA_WINE
  return {ZEPH2MORVA_WINE};
#else
  return {};
#endif
}

std::string shownFullName(const std::filesystem::path& file) {
  // The directory as the system resolves it; the file itself as named, since
  // the converter names it without following a link.
  std::string name = (std::filesystem::weakly_canonical(file.parent_path()) / file.filename()).string();
#ifdef ZEPH2MORVA_WINE
  // Wine shows the whole Linux tree as drive Z:.
  std::replace(name.begin(), name.end(), '/', '\\');
  name.insert(0, "Z:");
#endif
  return name;
}

RunResult runConverter(const std::filesystem::path& directory, const RunOptions& options) {
  int errorPipe[2];
  int outputPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0 || pipe2(outputPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");

  // Everything the child needs is prepared before fork.
  std::vector<std::string> environmentText;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    if (text.starts_with("FOR_DISABLE_STACK_TRACE=") || text.starts_with("ZEPH2MORVA_LOCATE=") ||
        text.starts_with("LD_PRELOAD=")) {
      continue;
    }
    environmentText.push_back(text);
  }
  if (!options.keepTraceback) environmentText.push_back("FOR_DISABLE_STACK_TRACE=1");
  for (const auto& [name, value] : options.environment) environmentText.push_back(name + "=" + value);
  if (!options.preload.empty()) {
    std::string preload = "LD_PRELOAD=";
    for (const std::string& library : options.preload) preload += library + ":";
    preload.pop_back();
    environmentText.push_back(preload);
  }
  std::vector<char*> environmentPointers;
  for (std::string& text : environmentText) environmentPointers.push_back(text.data());
  environmentPointers.push_back(nullptr);

  std::vector<std::string> argumentText = converterLauncher();
  argumentText.push_back(converterPath());
  const std::string program = argumentText.front();
  argumentText.insert(argumentText.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argumentPointers;
  for (std::string& text : argumentText) argumentPointers.push_back(text.data());
  argumentPointers.push_back(nullptr);
  const std::string workingDirectory = directory.string();

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    const int nothing = open("/dev/null", O_RDONLY);
    if (nothing < 0 || dup2(nothing, STDIN_FILENO) < 0 || dup2(outputPipe[1], STDOUT_FILENO) < 0 ||
        dup2(errorPipe[1], STDERR_FILENO) < 0 || chdir(workingDirectory.c_str()) != 0) {
      _exit(126);
    }
    if (options.runAs) {
      if (setgroups(0, nullptr) != 0 || setgid(options.runAs->second) != 0 || setuid(options.runAs->first) != 0) {
        _exit(126);
      }
    }
    execve(program.c_str(), argumentPointers.data(), environmentPointers.data());
    _exit(127);
  }
  close(errorPipe[1]);
  close(outputPipe[1]);
  if (options.whileRunning) options.whileRunning(child);

  RunResult result;
  // Read both pipes to their end without letting either fill up.
  pollfd pipes[2] = {{errorPipe[0], POLLIN, 0}, {outputPipe[0], POLLIN, 0}};
  int openPipes = 2;
  while (openPipes > 0) {
    if (poll(pipes, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (pipes[i].fd < 0 || pipes[i].revents == 0) continue;
      char block[65536];
      const ssize_t count = read(pipes[i].fd, block, sizeof block);
      if (count > 0) {
        (i == 0 ? result.standardError : result.standardOutput).append(block, static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        close(pipes[i].fd);
        pipes[i].fd = -1;
        --openPipes;
      }
    }
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.killedBy = WTERMSIG(status);
  return result;
}

}  // namespace zeph::testing
