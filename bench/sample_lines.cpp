#include "sample_lines.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "dice.h"

namespace zeph::bench {
namespace {

// A line of 66 columns, blank but for what is put into it.
class Columns {
 public:
  Columns() : text_(66, ' ') {}
  // Puts the text so that it begins at the column (counted from 1).
  void at(int column, std::string_view text) {
    std::copy(text.begin(), text.end(), text_.begin() + (column - 1));
  }
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

std::string integerText(int value, int width, bool leftJustified) {
  char text[16];
  std::snprintf(text, sizeof text, leftJustified ? "%-*d" : "%*d", width, value);
  return text;
}

struct State {
  int j, ka, kc;
};

// A rotational state; Kc is J - Ka or J - Ka + 1 for most, so that the parity
// rule gives a sign, and something else for a few, which leaves it unset.
State someState(Dice& dice) {
  const int j = dice.below(60);
  const int ka = dice.below(j < 15 ? j + 1 : 16);
  int kc = j - ka + dice.below(2);
  if (dice.below(16) == 0) kc = (kc + 3) % 60;
  return {j, ka, kc};
}

// Ten columns of frequency in GHz, in one of the spellings a line list uses.
std::string frequencyText(Dice& dice) {
  const double gigahertz = 8.0 + dice.below(990'000'000) / 1'000'000.0;  // below 998, six decimals
  char text[32];
  switch (dice.below(8)) {
    case 0:  // a blank inside the number
      std::snprintf(text, sizeof text, "%9.5f", gigahertz);
      return std::string(text).insert(1 + static_cast<std::size_t>(dice.below(7)), 1, ' ');
    case 1:  // an exponent with E
      std::snprintf(text, sizeof text, "%10.4E", gigahertz);
      break;
    case 2:  // an exponent with D
      std::snprintf(text, sizeof text, "%8.3fD1", gigahertz / 10.0);
      break;
    case 3:  // an exponent given by a bare sign
      std::snprintf(text, sizeof text, "%8.5f+1", gigahertz / 10.0);
      break;
    case 4:  // no decimal point: the last seven digits are decimals
      std::snprintf(text, sizeof text, "%10.0f", gigahertz * 1e7);
      break;
    default:  // the commonest: right-justified, six decimals
      std::snprintf(text, sizeof text, "%10.6f", gigahertz);
      break;
  }
  return std::string(text).substr(0, 10);
}

std::string lineOf(const State& first, const State& second, char label, std::string_view frequency,
                   bool leftJustified) {
  Columns line;
  line.at(7, integerText(first.j, 2, leftJustified));
  line.at(10, integerText(first.ka, 2, false));
  line.at(13, integerText(first.kc, 2, leftJustified));
  line.at(16, integerText(second.j, 2, false));
  line.at(19, integerText(second.ka, 2, leftJustified));
  line.at(22, integerText(second.kc, 2, false));
  line.at(27, "0");
  line.at(32, std::string_view(&label, 1));
  // Columns the converter skips carry what a real list keeps there.
  line.at(36, "0.050  1.00  -3.24");
  line.at(57, frequency);
  return line.take();
}

}  // namespace

std::string convertedLine(std::uint64_t index) {
  Dice dice(index);
  const State first = someState(dice);
  const State second = someState(dice);
  const char label = dice.below(3) == 0 ? 'E' : 'A';
  return lineOf(first, second, label, frequencyText(dice), dice.below(8) == 0);
}

std::string droppedLine(std::uint64_t index) {
  Dice dice(index ^ 0x5A5A5A5A5A5A5A5Au);
  const State first = someState(dice);
  const State second = someState(dice);
  static constexpr std::string_view kMarkers[] = {"-900.00000", "  -900.000", "   -900.0 ", "-9.0000E+2"};
  static constexpr char kOtherLabels[] = {'a', 'e', ' ', 'B'};
  switch (dice.below(8)) {
    case 0:
    case 1:
    case 2:
    case 3:
      return lineOf(first, second, dice.below(2) == 0 ? 'A' : 'E', kMarkers[dice.below(4)], false);
    case 4:
    case 5:
    case 6:
      return lineOf(first, second, kOtherLabels[dice.below(4)], frequencyText(dice), false);
    default:
      return dice.below(2) == 0 ? lineOf(first, second, 'A', "       NaN", false) : std::string();
  }
}

std::string typicalLine() { return lineOf({3, 1, 2}, {2, 0, 2}, 'A', "123.456789", false); }

std::string unmeasuredLine() { return lineOf({3, 1, 2}, {2, 0, 2}, 'A', "-900.00000", false); }

}  // namespace zeph::bench
