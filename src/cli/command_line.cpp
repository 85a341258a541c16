/*
 * Sorts the arguments into one of three requests and answers the two that only print. The request
 * that requestOf returns is what answer takes; answer picks one of two compile-time texts, writes
 * it and turns the outcome into an exit status. The conversion is not started here, so a caller
 * has to branch on Convert itself. No state is kept between calls, and the views handed out stay
 * valid for the whole process because they refer to string literals.
 */
#include "cli/command_line.h"

#include "platform/standard_output.h"
#include "zeph2morva_version.h"

namespace zeph::cli {
namespace {

// The version is spliced in by joining adjacent string literals, so ZEPH2MORVA_VERSION must be a
// macro that expands to a string literal. In the raw parts backslashes and line breaks are printed
// as typed, and a closing parenthesis directly followed by a double quote would end the text
// early.
constexpr std::string_view kUsage =
    R"(Usage: zeph2morva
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

Any arguments other than a lone --help, -h or --version are ignored; these
two print to standard output and exit 0, or 1 when standard output refuses
the text. Standard input is never read; a run writes nothing to standard
output and, when it fails, one diagnostic to standard error (lines end in
CR LF).

Exit status:
  0    the whole source was converted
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
  64   a source field is not the number its columns ask for; run again
       with ZEPH2MORVA_LOCATE=1 to see the line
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

}  // namespace

Request requestOf(int argc, const char* const* argv) {
  // argc counts the program name too, so 2 means one argument: "--help --version" gives 3 and
  // converts. The null test comes before the string_view is built, which from a null pointer would
  // be undefined.
  if (argc != 2 || argv[1] == nullptr) return Request::Convert;
  const std::string_view argument = argv[1];
  // The whole argument is compared, case included: "-H" or "--help=1" falls through to Convert.
  if (argument == "--help" || argument == "-h") return Request::Usage;
  if (argument == "--version") return Request::Version;
  return Request::Convert;
}

std::string_view usageText() { return kUsage; }
std::string_view versionText() { return kVersion; }

int answer(Request request) {
  // A text nobody can read is a failure, as for any tool whose output is lost.
  constexpr int kOutputRefused = 1;
  // Every request but Version gets the usage, Convert included.
  const std::string_view text = request == Request::Version ? kVersion : kUsage;
  // Any nonzero result becomes 1, whatever its value.
  return platform::writeStandardOutput(text) == 0 ? 0 : kOutputRefused;
}

}  // namespace zeph::cli
