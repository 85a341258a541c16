#include "convert/conversion_run.h"
#include "platform/process.h"

int main() {
  zeph::platform::quietFloatingPoint();
  zeph::convert::runConversion();
}
