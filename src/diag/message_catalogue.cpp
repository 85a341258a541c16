/*
 * Picks a message line's opening words by severity; Severe and any value outside the listed cases
 * share the last return.
 */
#include "diag/message_catalogue.h"

namespace zeph::diag {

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
