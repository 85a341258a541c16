// The texts of every diagnostic the program can show, made from the table
// in diag/diagnostic_table.def and checked when the program is compiled.
#pragma once

#include <cstddef>
#include <string_view>

#include "diag/condition_code.h"

namespace zeph::diag {

// Every row of the table, in its order.
inline constexpr Diagnostic kCatalogue[] = {
#define ZEPH_DIAGNOSTIC(name, severity, number, text) codes::name,
#include "diag/diagnostic_table.def"
#undef ZEPH_DIAGNOSTIC
};

namespace catalogue_checks {

constexpr bool numbersAreUnique() {
  for (std::size_t i = 0; i < std::size(kCatalogue); ++i) {
    for (std::size_t j = i + 1; j < std::size(kCatalogue); ++j) {
      if (messageNumberOf(kCatalogue[i].code) == messageNumberOf(kCatalogue[j].code)) return false;
    }
  }
  return true;
}

// A text ends in CR LF (see the table), and every % in it opens a
// placeholder that the message line fills: %d or %s.
constexpr bool textIsWellFormed(std::string_view text) {
  if (!text.ends_with("\r\n") || text.size() == 2) return false;
  for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at + 2)) {
    if (at + 1 == text.size() || (text[at + 1] != 'd' && text[at + 1] != 's')) return false;
  }
  return true;
}

constexpr bool textsAreWellFormed() {
  for (const Diagnostic& entry : kCatalogue) {
    if (!textIsWellFormed(entry.text)) return false;
  }
  return true;
}

}  // namespace catalogue_checks

static_assert(catalogue_checks::numbersAreUnique(), "two diagnostics share a message number");
static_assert(catalogue_checks::textsAreWellFormed(), "a catalogue text is empty, has a stray %, or lacks its CR LF");

// The word that opens a message line of this severity.
std::string_view severityWord(Severity severity);

}  // namespace zeph::diag
