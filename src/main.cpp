#include "convert/conversion_run.h"
#include "diag/console_events.h"
#include "platform/console_events.h"
#include "platform/process.h"

int main() {
  zeph::platform::startConsoleEvents(&zeph::diag::handleConsoleEvent);
  zeph::platform::quietFloatingPoint();
  zeph::convert::runConversion();
}
