/*
 * Turns a list of refusals into the one ZEPH_SEAM_FAULTS setting and points the run at the faulty
 * build.
 */
#include "support/fault_seam.h"

namespace zeph::testing {

std::string faultyConverterPath() { return ZEPH2MORVA_FAULTY_BINARY; }

// The order of the list is kept: refuse("open", 1) and refuseFrom("write", 2) give
// "open:1,write:2+". An empty list still sets the variable, to an empty text.
RunOptions withSeamFaults(const std::vector<SeamFault>& faults) {
  std::string setting;
  for (const SeamFault& fault : faults) {
    if (!setting.empty()) setting += ',';
    // "call:at[+][:error]", appended piece by piece.
    setting += fault.call;
    setting += ':';
    setting += std::to_string(fault.at);
    if (fault.andLater) setting += '+';
    if (fault.error) {
      setting += ':';
      setting += std::to_string(codeUnderTest(*fault.error));
    }
  }
  RunOptions options;
  options.converter = faultyConverterPath();
  options.environment = {{"ZEPH_SEAM_FAULTS", setting}};
  return options;
}

}  // namespace zeph::testing
