#include "support/system_errors.h"

#include <array>
#include <cstdio>

#include "support/expected_diagnostics.h"

namespace zeph::testing {
namespace {

#if defined(ZEPH2MORVA_WINE)
// FormatMessageA's text for the code, through the helper under Wine; empty
// when the system has none. The system's texts end in CR LF, which the line
// brings itself.
std::string systemText(int code) {
  const std::string command = std::string("'") + ZEPH2MORVA_WINE + "' '" + ZEPH_WINE_HELPER + "' text " +
                              std::to_string(code) + " </dev/null 2>/dev/null";
  FILE* const helper = popen(command.c_str(), "r");
  if (helper == nullptr) return {};
  std::string text;
  std::array<char, 512> block;
  for (std::size_t count; (count = std::fread(block.data(), 1, block.size(), helper)) > 0;) {
    text.append(block.data(), count);
  }
  if (pclose(helper) != 0) return {};
  if (text.ends_with("\r\n")) text.resize(text.size() - 2);
  return text;
}
#else
std::string systemText(int) { return {}; }
#endif

}  // namespace

std::string systemErrorLine(const SystemError& error) {
  const std::string text = kWindowsConverter ? systemText(error.windows) : std::string(error.posixText);
  if (text.empty()) {
    return systemErrorLine("FormatMessage failed for sysmem message number " + std::to_string(codeUnderTest(error)));
  }
  return systemErrorLine(text);
}

}  // namespace zeph::testing
