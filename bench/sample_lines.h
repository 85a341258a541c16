// Source lines of the kinds a real line list holds, made from a seed so that
// every run of a benchmark sees the same bytes.
#pragma once

#include <cstdint>
#include <string>

namespace zeph::bench {

// The 66 columns of a line that the converter turns into a target line: "A"
// and "E" labels, signs that the parity rule sets and some it leaves unset,
// blanks inside numbers, left-justified integers, exponents written with E, D
// and a bare sign, and frequencies without a decimal point.
std::string convertedLine(std::uint64_t index);

// A line that the converter reads in full and then drops: the -900 marker in
// its several spellings, labels other than "A" and "E", a NaN frequency, or
// an empty line.
std::string droppedLine(std::uint64_t index);

// A worked "A" line of the commonest shape: every field right-justified,
// a frequency with six decimals.
std::string typicalLine();

// The worked line with the -900 marker of an unmeasured line: read in full,
// then dropped.
std::string unmeasuredLine();

}  // namespace zeph::bench
