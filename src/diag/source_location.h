// The line that can go before an input conversion error and tells where in
// the source the unreadable field stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zeph::diag {

// Whether ZEPH2MORVA_LOCATE asks for the location line.
bool locationRequested();

// "forrtl: source line N, columns A-B: 'TEXT'" ended by CR LF, as the
// system-error line is (the text stream makes that CR CR LF), within
// `into`; returns its length. A line longer than `into` is cut after the last
// of its pieces that fits whole (see TextBuilder). Every byte of the text
// outside 0x20-0x7E is shown as \xHH, in upper-case hex digits.
std::size_t formatSourceLocation(std::uint64_t lineNumber, std::size_t firstColumn, std::size_t lastColumn,
                                 std::string_view text, std::span<char> into);

// Shows the location line in one write of its own.
void showSourceLocation(std::uint64_t lineNumber, std::size_t firstColumn, std::size_t lastColumn,
                        std::string_view text);

}  // namespace zeph::diag
