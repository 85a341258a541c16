/*
 * Sorts the argument list into one request and produces the program's own texts: usage, version
 * and the two one-line diagnostics. commandLineOf only decides; it writes nothing, and answer and
 * refuse do the printing and give back the exit status. requestOfWord is the one place where the
 * known words are matched, both for a lone word and for finding the culprit in a longer list.
 * Diagnostics go through tellStandardError, and a failed print in answer ends in outputRefused. No
 * state is kept between calls.
 */
#include "cli/command_line.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <optional>

#include "platform/standard_error.h"
#include "platform/standard_output.h"
#include "zeph2morva_version.h"

namespace zeph::cli {
namespace {

// A raw literal, so the backslashes in "Ctrl-\" and "\xHH" are printed as they stand. It is closed
// and reopened around the version macro, which must therefore be a string literal itself for the
// pieces to join. The words and statuses listed here are plain text: a change to requestOfWord,
// kArgumentRefused or kOutputRefused has to be made here by hand too.
constexpr std::string_view kUsage =
    R"(Usage: zeph2morva
       zeph2morva --check | --dry-run | -n
       zeph2morva --help | -h | --version

Converts the line list ZEPH-data-A-sept08.txt in the current working
directory into out-MORVA-A-sept08.txt in the same directory, one target line
(66 columns and CR LF) per transition kept. A missing source is created
empty. The target is created when missing and never cut when opened: the
first line written ends the file right after itself, so a run that converts
no line leaves a former target as it was, and exits 0. While it runs, the
program locks both files; a second run on the same files (the same
directory, or links to the same source) stops at once with status 30 and
changes nothing.

--check (also --dry-run, -n) reads the source by the rules a run uses and
tells on standard output, one finding a line, in source order, what a run
would do, without touching any file (it creates none, writes none, locks
none):
  FILE:LINE.COL1-COL2: error: ...    a field that would stop the run (64)
  FILE:LINE.COL1-COL2: warning: ...  a line written, but perhaps not as
                                     meant: a field of asterisks, a parity
                                     sign left as the zero byte, -900
                                     without a point, no frequency
  FILE:LINE.COL1-COL2: note: ...     a line dropped and its rule, or a
                                     control-Z line that ends the source
and last a summary line: the lines read, written (and with a warning),
dropped and stopping the run, the target's state, and the status a run
would end with, which is also the check's own exit status.

A lone --help, -h or --version prints to standard output and exits 0. Any
other argument list is refused with status 3 before any file is touched.
When standard output refuses the text of --help, --version or --check, the
program ends with status 4. Standard input is never read; a run writes
nothing to standard output and, when it fails, one diagnostic to standard
error (lines end in CR LF).

Exit status:
  0    the whole source was converted
  3    the arguments are not understood (nothing was done)
  4    standard output refused the text of --help, --version or --check
  9    permission to access a file denied
  10   a file cannot be overwritten
  28   a file could not be closed
  29   a file or a folder on its path was not found
  30   a file could not be opened for another reason (held by another run,
       a directory, ...)
  38   a target line could not be written
  39   the source could not be read
  41   out of memory
  42   no such device
  43   a malformed or too long file name
  47   the target can only be read, and a line was to be written
  64   a source field is not the number its columns ask for; run
       zeph2morva --check, or again with ZEPH2MORVA_LOCATE=1, to see it
  1, 2 stopped by Ctrl-\ (SIGQUIT) or by the terminal closing (SIGHUP);
       Ctrl-C (SIGINT) ends the run as SIGINT ends a process (a shell
       shows 130). One of the three that is ignored when the program
       starts (under nohup, or in a background job of a script) stays
       ignored and does not end the run.
Lines written before a failure or a stop stay in the target.

Environment:
  FOR_DISABLE_STACK_TRACE  a true value (beginning with T, t, Y or y, or a
                           number other than 0) leaves out the traceback
                           that follows a failure's diagnostic
  ZEPH2MORVA_LOCATE        a true value puts one line before an input
                           conversion error (64):
                             forrtl: source line N, columns A-B: 'TEXT'
                           the source line (counted from 1), the columns
                           the failing field was read from and its bytes,
                           any byte outside 0x20-0x7E shown as \xHH

zeph2morva )" ZEPH2MORVA_VERSION R"(: more in its manual page (man zeph2morva) and
in the README.md installed with it.
)";

constexpr std::string_view kVersion = "zeph2morva " ZEPH2MORVA_VERSION "\n";

// The argument goes between these two pieces: the first opens the quote, the second closes it and
// ends the line.
constexpr std::string_view kRefusedBefore = "zeph2morva: unknown argument '";
constexpr std::string_view kRefusedAfter =
    "' (it converts ZEPH-data-A-sept08.txt in the current folder; see --help)\n";
// Has no line end of its own; outputRefused adds it after the system's text.
constexpr std::string_view kOutputRefusedBefore = "zeph2morva: standard output refused the text: ";

// What a known word asks for when it stands alone.
std::optional<Request> requestOfWord(std::string_view word) {
  // Whole words are compared, case included, so "--Help", "--check=1" and an empty argument are
  // all unknown.
  if (word == "--help" || word == "-h") return Request::Usage;
  if (word == "--version") return Request::Version;
  if (word == "--check" || word == "--dry-run" || word == "-n") return Request::Check;
  return std::nullopt;
}

// Writes the pieces to standard error as one line, in one write where it
// fits the room (an argument of hundreds of bytes may not: then a write for
// each piece).
void tellStandardError(std::initializer_list<std::string_view> pieces) {
  // Left uninitialised: only the first length bytes, those copied in below, are ever written out.
  std::array<char, 1024> line;
  std::size_t length = 0;
  for (const std::string_view piece : pieces) {
    // Compares with the room left instead of adding the sizes; length never exceeds 1024, so the
    // subtraction cannot wrap. With 1000 bytes held, a piece of 24 still fits and one of 25 does
    // not.
    if (piece.size() > line.size() - length) {
      // Starts again from the first piece. Nothing held in the buffer has been written yet, so no
      // piece appears twice.
      for (const std::string_view each : pieces) platform::writeStandardError(each);
      return;
    }
    std::memcpy(line.data() + length, piece.data(), piece.size());
    length += piece.size();
  }
  platform::writeStandardError({line.data(), length});
}

}  // namespace

// refusedArgument is a view into argv, not a copy, so the argument strings must outlive the
// result.
CommandLine commandLineOf(int argc, const char* const* argv) {
  // An argc of 0, with not even a program name, also counts as no arguments and gives the default
  // request, Convert.
  if (argc < 2 || argv == nullptr) return {};
  // The null test comes first because a string_view must not be built from a null pointer. A lone
  // word that is unknown falls through to the loop, which names it.
  if (argc == 2 && argv[1] != nullptr) {
    if (const auto request = requestOfWord(argv[1])) return {*request, {}};
  }
  // For "--check foo" the loop passes over "--check" and refuses "foo". It runs to its end only
  // with two or more known words, since a lone one has returned above, so argv[2] exists after it.
  for (int i = 1; i < argc; ++i) {
    // A missing argument, which only a program that starts this one by
    // hand can give, is no known word either.
    if (argv[i] == nullptr) return {Request::Refused, ""};
    if (!requestOfWord(argv[i])) return {Request::Refused, argv[i]};
  }
  // Known words only, but more than one of them: the second is the one that
  // cannot stand where it is.
  return {Request::Refused, argv[2]};
}

std::string_view usageText() { return kUsage; }
std::string_view versionText() { return kVersion; }

int answer(Request request) {
  // Every request other than Version selects the usage text, so only Usage and Version make sense
  // as arguments.
  const std::string_view text = request == Request::Version ? kVersion : kUsage;
  const int error = platform::writeStandardOutput(text);
  return error == 0 ? 0 : outputRefused(error);
}

int refuse(std::string_view argument) {
  // The argument as given: a shell shows it the same way back.
  tellStandardError({kRefusedBefore, argument, kRefusedAfter});
  return kArgumentRefused;
}

// The status is the same whether or not a message is written: EPIPE silences the diagnostic, not
// the failure.
int outputRefused(int systemError) {
  // The reader that has gone has read all it wanted.
  if (systemError != EPIPE) {
    const auto text = platform::systemErrorText(systemError);
    // The fallback words keep the line complete when the system has no text for the code.
    tellStandardError({kOutputRefusedBefore, text ? *text : std::string_view("error code unknown"), "\n"});
  }
  return kOutputRefused;
}

}  // namespace zeph::cli
