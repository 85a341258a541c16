#include "cli/command_line.h"
#include "convert/check.h"
#include "convert/conversion_run.h"
#include "diag/ending.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  // Before anything else: no file of the run may take a standard stream's
  // place, and no refused write may end the process unreported.
  zeph::platform::guardStandardStreams();
  // The arguments are answered before anything else starts: a lone --help,
  // -h or --version, and any list refused, touch no file.
  const zeph::cli::CommandLine commandLine = zeph::cli::commandLineOf(argc, argv);
  switch (commandLine.request) {
    case zeph::cli::Request::Usage:
    case zeph::cli::Request::Version:
      return zeph::cli::answer(commandLine.request);
    case zeph::cli::Request::Refused:
      return zeph::cli::refuse(commandLine.refusedArgument);
    case zeph::cli::Request::Check:
    case zeph::cli::Request::Convert:
      break;
  }
  zeph::diag::startConsoleEvents();
  zeph::platform::quietFloatingPoint();
  if (commandLine.request == zeph::cli::Request::Check) {
    const zeph::convert::CheckEnd end = zeph::convert::runCheck();
    const int status = end.outputError != 0 ? zeph::cli::outputRefused(end.outputError) : end.status;
    zeph::diag::beginEnding();
    zeph::diag::closeFilesAndEnd(static_cast<std::uint32_t>(status));
  }
  zeph::convert::runConversion();
}
