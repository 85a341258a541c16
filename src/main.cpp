#include "cli/command_line.h"
#include "convert/conversion_run.h"
#include "diag/ending.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  // Before anything else: no file of the run may take a standard stream's
  // place, and no refused write may end the process unreported.
  zeph::platform::guardStandardStreams();
  // A lone --help, -h or --version is answered before anything else starts.
  if (const auto request = zeph::cli::requestOf(argc, argv); request != zeph::cli::Request::Convert) {
    return zeph::cli::answer(request);
  }
  zeph::diag::startConsoleEvents();
  zeph::platform::quietFloatingPoint();
  zeph::convert::runConversion();
}
