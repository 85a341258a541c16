#include "diag/message_catalogue.h"

#include <array>
#include <utility>

namespace zeph::diag {
namespace {

constexpr std::array<std::pair<ConditionCode, std::string_view>, 14> kCatalogue = {{
    {codes::kPermissionDenied, "permission to access file denied, unit %d, file %s\r\n"},
    {codes::kCannotOverwrite, "cannot overwrite existing file, unit %d, file %s\r\n"},
    {codes::kRecordTooLong, "input record too long, unit %d, file %s\r\n"},
    {codes::kCloseError, "CLOSE error, unit %d, file %s\r\n"},
    {codes::kFileNotFound, "file not found, unit %d, file %s\r\n"},
    {codes::kOpenFailure, "open failure, unit %d, file %s\r\n"},
    {codes::kWriteError, "error during write, unit %d, file %s\r\n"},
    {codes::kReadError, "error during read, unit %d, file %s\r\n"},
    {codes::kNoMemory, "insufficient virtual memory\r\n"},
    {codes::kNoSuchDevice, "no such device, unit %d, file %s\r\n"},
    {codes::kBadFileName, "file name specification error, unit %d, file %s\r\n"},
    {codes::kWriteToReadOnly, "write to READONLY file, unit %d, file %s\r\n"},
    {codes::kInputConversion, "input conversion error, unit %d, file %s\r\n"},
    {codes::kConsoleEvent, "program aborting due to %s event\r\n"},
}};

}  // namespace

std::string_view messageTemplate(ConditionCode code) {
  for (const auto& [entry, text] : kCatalogue) {
    if (entry == code) return text;
  }
  return {};
}

std::string_view severityWord(Severity severity) {
  switch (severity) {
    case Severity::Success:
      return "forrtl";
    case Severity::Info:
      return "forrtl: info";
    case Severity::Error:
      return "forrtl: error";
    case Severity::Severe:
      break;
  }
  return "forrtl: severe";
}

}  // namespace zeph::diag
