// The lines the converter puts on standard error, built here once so that
// every test expects the same bytes. Standard error is a text stream: each
// LF of a diagnostic goes out as CR LF. A catalogue text ends in CR LF of its
// own, so a message line arrives ending in CR CR LF; the traceback's lines,
// which end in LF alone, arrive ending in CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/temp_dir.h"

namespace zeph::testing {

// The units the diagnostics name: the source is read on one, the target
// written on the other.
inline constexpr int kSourceUnit = 55;
inline constexpr int kTargetUnit = 58;

inline constexpr std::string_view kMessageLineEnd = "\r\r\n";

// The heading of the traceback block, as standard error receives it.
inline constexpr std::string_view kTracebackHeading =
    "Image              PC        Routine            Line        Source             \r\n";

// The system's own text for a refused call, on a line of its own before the
// diagnostic: "forrtl: TEXT".
std::string systemErrorLine(std::string_view systemText);

// "forrtl: severe (NUMBER): TEXT, unit UNIT, file NAME", NAME as shown.
std::string severeLine(int number, std::string_view text, int unit, std::string_view shownName);
// The same for the file on `unit` of a run in `dir`: the source on the
// source's unit, the target on the target's.
std::string severeLine(int number, std::string_view text, int unit, const TempDir& dir);
// A severe diagnostic whose text names no unit and no file.
std::string severeLine(int number, std::string_view text);

// The line of a console event, by the event's name ("control-C", ...).
std::string eventLine(std::string_view eventName);

// The line ZEPH2MORVA_LOCATE puts before an input conversion error, with the
// field's bytes already in their shown form.
std::string locationLine(std::uint64_t sourceLine, std::size_t firstColumn, std::size_t lastColumn,
                         std::string_view shownText);

// The diagnostics most tests meet, for a run in `dir`, naming the file as
// the converter shows it.
std::string conversionError(const TempDir& dir);
std::string writeError(const TempDir& dir);

}  // namespace zeph::testing
