/*
 * Produces the line expected for a refused system call, with the text of the system the converter
 * runs on. Under Wine a helper program is asked for the text by error number; otherwise the text
 * comes from the SystemError itself. Both ways end in the same fallback when there is no text.
 */
#include "support/system_errors.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>
#include <utility>

#include <gtest/gtest.h>

#include "support/expected_diagnostics.h"
#include "support/temp_dir.h"

namespace zeph::testing {

#if defined(ZEPH2MORVA_WINE)
namespace {

// One run of the helper: an answer (the text, or plainly none), or what the
// run wrote when it gave no answer.
struct HelperRun {
  bool answered = false;
  std::optional<std::string> text;
  std::string failure;

  static HelperRun answer(std::optional<std::string> text) { return {true, std::move(text), {}}; }
  static HelperRun noAnswer(std::string failure) { return {false, std::nullopt, std::move(failure)}; }
};

// Standard error goes to a scratch file so that it cannot mix with the text read from the pipe,
// and is quoted only in a failure.
HelperRun askTheHelper(int code) {
  const TempDir scratch;
  const std::string command = std::string("'") + ZEPH2MORVA_WINE + "' '" + ZEPH_WINE_HELPER + "' text " +
                              std::to_string(code) + " </dev/null 2>'" + (scratch / "errors").string() + "'";
  FILE* const helper = popen(command.c_str(), "r");
  if (helper == nullptr) return HelperRun::noAnswer("not started");
  std::string output;
  std::array<char, 512> block;
  for (std::size_t count; (count = std::fread(block.data(), 1, block.size(), helper)) > 0;) {
    output.append(block.data(), count);
  }
  const int status = pclose(helper);
  // The system's texts end in CR LF, which the diagnostic line brings itself.
  if (status == 0 && output.ends_with("\r\n")) {
    output.resize(output.size() - 2);
    return HelperRun::answer(output);
  }
  // Having no text counts as an answer only with exit status 1 and the agreed opening words.
  // Anything else, such as status 0 without a closing CR LF, is reported as a failed run.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 1 && output.starts_with(kNoTextAnswer)) {
    return HelperRun::answer(std::nullopt);
  }
  return HelperRun::noAnswer("wait status " + std::to_string(status) + ", output \"" + output +
                             "\", standard error \"" + scratch.read("errors") + "\"");
}

}  // namespace

// A helper that gives no answer fails the test but does not stop it; the caller then gets nullopt,
// just as for a code without a text.
std::optional<std::string> windowsSystemText(int code) {
  const HelperRun run = askTheHelper(code);
  if (!run.answered) ADD_FAILURE() << "the text helper gave no answer for " << code << ": " << run.failure;
  return run.text;
}
#endif

std::string systemErrorLine(const SystemError& error) {
#if defined(ZEPH2MORVA_WINE)
  const std::string text = windowsSystemText(error.windows).value_or("");
#else
  const std::string text(error.posixText);
#endif
  if (text.empty()) {
    // For code 5 the line reads "forrtl: FormatMessage failed for sysmem message number 5". The
    // string argument selects the overload that adds the prefix and line end, so this does not
    // recurse.
    return systemErrorLine("FormatMessage failed for sysmem message number " + std::to_string(codeUnderTest(error)));
  }
  return systemErrorLine(text);
}

}  // namespace zeph::testing
