#include "support/fault_seam.h"

namespace zeph::testing {

std::string faultyConverterPath() { return ZEPH2MORVA_FAULTY_BINARY; }

RunOptions withSeamFaults(const std::vector<SeamFault>& faults) {
  std::string setting;
  for (const SeamFault& fault : faults) {
    if (!setting.empty()) setting += ',';
    setting += std::string(fault.call) + ":" + std::to_string(fault.at) + (fault.andLater ? "+" : "");
    if (fault.error) setting += ":" + std::to_string(codeUnderTest(*fault.error));
  }
  RunOptions options;
  options.converter = faultyConverterPath();
  options.environment = {{"ZEPH_SEAM_FAULTS", setting}};
  return options;
}

}  // namespace zeph::testing
