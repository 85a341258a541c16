/*
 * Starts the converter as a child process and gathers its two output streams, its exit status or
 * fatal signal, and whether it outlived its time. runConverter builds the argument and environment
 * lists in the parent, applies the options between fork and execve, then drains both pipes before
 * it collects the child. The launcher words, fixed by the build, feed both that run and the shell
 * command. waitUntilEnded only watches a child and leaves it to be collected.
 */
#include "support/run_converter.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zeph::testing {
std::string converterPath() { return ZEPH2MORVA_BINARY; }

#if defined(ZEPH2MORVA_STRIPPED_BINARY)
std::string strippedConverterPath() { return ZEPH2MORVA_STRIPPED_BINARY; }
bool converterLinkedStatic() { return ZEPH_PROGRAM_LINKED_STATIC; }
#endif

std::vector<std::string> converterLauncher() {
#if defined(ZEPH2MORVA_WINE)
  return {ZEPH2MORVA_WINE};
#elif defined(ZEPH2MORVA_LAUNCHER)
  return ZEPH2MORVA_LAUNCHER;
#else
  return {};
#endif
}

std::string converterShellCommand() {
  std::string command;
  std::vector<std::string> words = converterLauncher();
  words.push_back(converterPath());
  for (const std::string& word : words) {
    if (!command.empty()) command += ' ';
    command += '\'';
    // Inside single quotes sh takes every byte as it is except the quote itself, which has to
    // close the quoting, stand escaped and open it again: it's becomes 'it'\''s'.
    for (const char byte : word) command += byte == '\'' ? std::string("'\\''") : std::string(1, byte);
    command += '\'';
  }
  return command;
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
  if (options.standardErrorReaderGone) {
    // The reading end closes before the child exists: nobody ever reads.
    close(errorPipe[0]);
    errorPipe[0] = -1;
  }

  // Everything the child needs is prepared before fork. Nothing is preloaded
  // into the converter, not even what this process was given.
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
  std::vector<char*> environmentPointers;
  // Pointers are taken only once the list is complete: a later push_back could move the strings
  // and leave them dangling. The argument list below is built in the same order.
  for (std::string& text : environmentText) environmentPointers.push_back(text.data());
  environmentPointers.push_back(nullptr);

  std::vector<std::string> argumentText = converterLauncher();
  argumentText.push_back(options.converter.empty() ? converterPath() : options.converter);
  const std::string program = argumentText.front();
  argumentText.insert(argumentText.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argumentPointers;
  for (std::string& text : argumentText) argumentPointers.push_back(text.data());
  argumentPointers.push_back(nullptr);
  const std::string workingDirectory = directory.string();

  const auto started = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing < 0 || dup2(nothing, STDIN_FILENO) < 0 || dup2(outputPipe[1], STDOUT_FILENO) < 0 ||
        dup2(errorPipe[1], STDERR_FILENO) < 0 || chdir(workingDirectory.c_str()) != 0) {
      _exit(126);
    }
    // This follows the dup2 calls, which would otherwise open the stream again.
    for (const int stream : options.closedStreams) close(stream);
    if (options.fileSizeLimit) {
      const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (options.addressSpaceLimit) {
      const rlimit limit{*options.addressSpaceLimit, *options.addressSpaceLimit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    // Handled signals are reset by execve anyway; ignored and blocked ones
    // would be inherited.
    for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);
    for (const int signal : options.ignoredSignals) std::signal(signal, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The user goes last, since without root the process may no longer change its groups. chdir
    // has already run, so the new user's rights play no part in entering the directory.
    if (options.runAs) {
      if (setgroups(0, nullptr) != 0 || setgid(options.runAs->second) != 0 || setuid(options.runAs->first) != 0) {
        _exit(126);
      }
    }
    // execve returns only when it fails, so 127 stands here for a program that did not start, and
    // 126 for a step of the preparation that failed.
    execve(program.c_str(), argumentPointers.data(), environmentPointers.data());
    _exit(127);
  }
  // The parent must give up its own writing ends, or the reads below would never meet the end of
  // the streams.
  close(errorPipe[1]);
  close(outputPipe[1]);
  if (options.whileRunning) options.whileRunning(child);

  RunResult result;
  // Kills the child once its time is up; -1 (no limit) or the milliseconds left.
  const auto millisecondsLeft = [&]() -> int {
    if (!options.timeout) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        started + *options.timeout - std::chrono::steady_clock::now());
    if (left.count() > 0) return static_cast<int>(left.count());
    // The flag lets the signal go out once, however often this is called. The child is not
    // collected yet, so its id still belongs to it.
    if (!result.timedOut) kill(child, SIGKILL);
    result.timedOut = true;
    return -1;
  };
  // Read both pipes to their end without letting either fill up.
  pollfd pipes[2] = {{errorPipe[0], POLLIN, 0}, {outputPipe[0], POLLIN, 0}};
  // poll skips a negative descriptor, so a standard error without a reader is simply not counted.
  int openPipes = errorPipe[0] >= 0 ? 2 : 1;
  while (openPipes > 0) {
    const int ready = poll(pipes, 2, millisecondsLeft());
    // The time ran out: on the next turn millisecondsLeft kills the child, and the pipes are then
    // read on to their end.
    if (ready == 0) continue;
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // Any event counts, a hang-up too: read then gives the bytes still in the pipe, and 0 after
      // them.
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
  // A child that closed its streams is waited for in steps, within its time.
  pid_t waited = 0;
  while ((waited = waitpid(child, &status, options.timeout ? WNOHANG : 0)) == 0 ||
         (waited < 0 && errno == EINTR)) {
    if (waited == 0) {
      millisecondsLeft();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  // At most one of the two holds: a child killed at its timeout keeps exitStatus -1 and gets
  // killedBy 9.
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.killedBy = WTERMSIG(status);
  return result;
}

bool waitUntilEnded(pid_t child, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    siginfo_t ended{};
    // WNOWAIT leaves the status for the waitpid in runConverter. With WNOHANG the call also
    // succeeds while the child still runs, so only a filled si_pid tells that it has ended.
    if (waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid != 0) {
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace zeph::testing
