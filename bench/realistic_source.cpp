#include "realistic_source.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "dice.h"

namespace zeph::bench {
namespace {

constexpr int kHighestJ = 60;
// The example's frequencies, in units of 10^-7 GHz: 9.8 to 102.5 GHz.
constexpr std::uint64_t kLowestFrequency = 98'000'000;
constexpr std::uint64_t kHighestFrequency = 1'025'000'000;
// One converted line in this many of a four-decimal file is a terahertz
// line, 1000 to 1500 GHz, too large for the target's field.
constexpr std::uint64_t kOneTerahertzLineIn = 200;
constexpr std::uint64_t kUnitsPerGigahertz = 10'000'000;
// Labels of the lines the converter drops: symmetries other than A and E.
constexpr std::string_view kDroppedLabels = "eB";

struct State {
  int j, ka, kc;
};

// An asymmetric-rotor state: Ka + Kc is J or J + 1, Kc never above J.
State stateOf(Dice& dice, int j) {
  const int ka = static_cast<int>(dice.below(static_cast<std::uint64_t>(j) + 1));
  const int kc = ka == 0 ? j : j - ka + static_cast<int>(dice.below(2));
  return {j, ka, kc};
}

std::string frequencyText(Dice& dice, FrequencySpelling spelling, LineFate fate) {
  if (fate == LineFate::DroppedByMarker) {
    return spelling == FrequencySpelling::SevenDecimals ? "  -900.000" : " -900.0000";
  }
  std::uint64_t units = kLowestFrequency + dice.below(kHighestFrequency - kLowestFrequency);
  char text[32];
  if (spelling == FrequencySpelling::SevenDecimals) {
    if (units >= 100 * kUnitsPerGigahertz) {
      std::snprintf(text, sizeof text, "%10llu", static_cast<unsigned long long>(units));
    } else {
      std::snprintf(text, sizeof text, "%10.7f", static_cast<double>(units) / kUnitsPerGigahertz);
    }
  } else {
    if (dice.below(kOneTerahertzLineIn) == 0) units = (1000 + dice.below(500)) * kUnitsPerGigahertz + units;
    std::snprintf(text, sizeof text, "%10.4f", static_cast<double>(units) / kUnitsPerGigahertz);
  }
  return text;
}

}  // namespace

LineFate realisticFate(std::uint64_t index, int droppedPercent) {
  Dice dice(index ^ 0x3C3C3C3C3C3C3C3Cu);
  if (dice.below(std::uint64_t{100}) >= static_cast<std::uint64_t>(droppedPercent)) return LineFate::Converted;
  return dice.below(2) == 0 ? LineFate::DroppedByMarker : LineFate::DroppedByLabel;
}

std::string realisticLine(std::uint64_t index, FrequencySpelling spelling, LineFate fate) {
  Dice dice(index);
  // An R, Q or P branch: the upper J one above, equal to or one below the lower.
  const int lowerJ = static_cast<int>(dice.below(kHighestJ));
  const int upperJ = std::max(0, lowerJ + 1 - static_cast<int>(dice.below(3)));
  const State upper = stateOf(dice, upperJ);
  const State lower = stateOf(dice, lowerJ);
  const char label = fate == LineFate::DroppedByLabel ? kDroppedLabels[dice.below(kDroppedLabels.size())]
                                                      : "AAE"[dice.below(3)];
  const std::string frequency = frequencyText(dice, spelling, fate);
  // Columns the converter passes over hold what the example holds there: a
  // line number, an intensity and a remark with its reference.
  static constexpr const char* kRemarks[] = {"blend   JM08", "        JM08", "weak    JM08"};
  constexpr int kLineNumbers = 10000;
  char line[128];
  std::snprintf(line, sizeof line, "%4d%4d%3d%3d%3d%3d%3d%4d    %c  0.%03d  %s   %10s",
                static_cast<int>(index % kLineNumbers), upper.j, upper.ka, upper.kc, lower.j, lower.ka, lower.kc,
                static_cast<int>(dice.below(2)), label, static_cast<int>(20 + 10 * dice.below(4)),
                kRemarks[dice.below(3)], frequency.c_str());
  return line;
}

}  // namespace zeph::bench
