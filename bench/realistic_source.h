// Lines of a realistic source: a line list as one program writes it, every
// frequency in one spelling, every line laid out the same way, made from a
// seed so that every run of a benchmark sees the same bytes.
#pragma once

#include <cstdint>
#include <string>

namespace zeph::bench {

// How the writing program spells a frequency in its ten columns. A file
// holds one of them on every line.
enum class FrequencySpelling {
  // Seven decimals, as the example list holds them ("  12.3456789"); a value
  // of 100 GHz or more has no room for its point and is written as ten
  // digits with the decimals implied ("1024567890").
  SevenDecimals,
  // Four decimals ("  123.4567"), room for lines up to the terahertz ones,
  // a few of which are too large for the target's frequency field and come
  // out as asterisks.
  FourDecimals,
};

// What becomes of a line in the converter.
enum class LineFate { Converted, DroppedByMarker, DroppedByLabel };

// The fate of line `index` of a file in which about `droppedPercent` of the
// lines are dropped, half by the -900 marker and half by their label.
LineFate realisticFate(std::uint64_t index, int droppedPercent);

// Line `index` of a realistic source (without its line end): transitions
// between rotational states with J from 0 to 60, Ka from 0 to J and Kc
// J - Ka or J - Ka + 1, frequencies over the example's range, 9.8 to 102.5
// GHz, and the columns the converter passes over filled as a real list
// fills them.
std::string realisticLine(std::uint64_t index, FrequencySpelling spelling, LineFate fate);

}  // namespace zeph::bench
