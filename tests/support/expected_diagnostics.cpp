/*
 * Builds the expected diagnostics as whole strings, line end included, for tests to compare with
 * captured standard error. The unit-and-file form carries most of the work: the TempDir overload
 * works out the file name and passes it on, and conversionError and writeError call that overload
 * with their number and text fixed.
 */
#include "support/expected_diagnostics.h"

#include "support/run_converter.h"

namespace zeph::testing {

std::string systemErrorLine(std::string_view systemText) {
  return "forrtl: " + std::string(systemText) + std::string(kMessageLineEnd);
}

// For 64, "input conversion error", unit 55 and name "a" this gives "forrtl: severe (64): input
// conversion error, unit 55, file a" and then CR CR LF.
std::string severeLine(int number, std::string_view text, int unit, std::string_view shownName) {
  return "forrtl: severe (" + std::to_string(number) + "): " + std::string(text) + ", unit " + std::to_string(unit) +
         ", file " + std::string(shownName) + std::string(kMessageLineEnd);
}

// Any unit other than kSourceUnit selects the target's name.
std::string severeLine(int number, std::string_view text, int unit, const TempDir& dir) {
  return severeLine(number, text, unit, shownFullName(dir / (unit == kSourceUnit ? kSourceName : kTargetName)));
}

std::string severeLine(int number, std::string_view text) {
  return "forrtl: severe (" + std::to_string(number) + "): " + std::string(text) + std::string(kMessageLineEnd);
}

std::string eventLine(std::string_view eventName) {
  return "forrtl: error (200): program aborting due to " + std::string(eventName) + " event" +
         std::string(kMessageLineEnd);
}

std::string locationLine(std::uint64_t sourceLine, std::size_t firstColumn, std::size_t lastColumn,
                         std::string_view shownText) {
  return "forrtl: source line " + std::to_string(sourceLine) + ", columns " + std::to_string(firstColumn) + "-" +
         std::to_string(lastColumn) + ": '" + std::string(shownText) + "'" + std::string(kMessageLineEnd);
}

std::string conversionError(const TempDir& dir) {
  return severeLine(64, "input conversion error", kSourceUnit, dir);
}

std::string writeError(const TempDir& dir) {
  return severeLine(38, "error during write", kTargetUnit, dir);
}

}  // namespace zeph::testing
