#include "seam/fault_plan.h"

#include <atomic>
#include <charconv>

#include "platform/environment.h"
#include "platform/process.h"
#include "seam/real_platform_names.h"
#include "platform/standard_error.h"
#include "seam/real_platform_names.h"

namespace zeph::seam {
namespace {

constexpr const char* kSettingName = "ZEPH_SEAM_FAULTS";

struct ChosenCall {
  long at = 0;  // which call is refused, counting from 1; 0 for none
  bool andLater = false;
  int error = 0;
  std::atomic<long> calls{0};
};

struct Plan {
  std::array<ChosenCall, kCallNames.size()> byCall;
};

[[noreturn]] void unreadable(std::string_view setting) {
  // Through the real standard error: the seam's own may be told to refuse.
  platform::realWriteStandardError("zeph2morva_faulty: cannot read ZEPH_SEAM_FAULTS=");
  platform::realWriteStandardError(setting);
  platform::realWriteStandardError("\n");
  platform::endProcess(kUnreadableSetting);
}

// Reads a number at the start of `text` and moves past it.
bool readNumber(std::string_view& text, long& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

// One KIND:N[+][:ERROR] entry into the plan; false when it cannot be read.
bool readEntry(std::string_view entry, Plan& plan) {
  const std::size_t colon = entry.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view kind = entry.substr(0, colon);
  entry.remove_prefix(colon + 1);
  for (std::size_t i = 0; i < kCallNames.size(); ++i) {
    if (kCallNames[i].name != kind) continue;
    ChosenCall& chosen = plan.byCall[static_cast<std::size_t>(kCallNames[i].call)];
    if (chosen.at != 0 || !readNumber(entry, chosen.at) || chosen.at < 1) return false;
    if (entry.starts_with('+')) {
      chosen.andLater = true;
      entry.remove_prefix(1);
    }
    long error = 0;
    if (kCallNames[i].reportsSystemError) {
      // A refusal that reports success would be no refusal.
      if (!entry.starts_with(':')) return false;
      entry.remove_prefix(1);
      if (!readNumber(entry, error) || error == 0) return false;
    }
    chosen.error = static_cast<int>(error);
    return entry.empty();
  }
  return false;
}

// Read once, on the first call the seam stands in front of.
Plan& plan() {
  static Plan chosen;
  static const bool read = [] {
    const std::string_view setting = platform::environmentValue(kSettingName).value_or("");
    if (setting.empty()) return true;
    for (std::string_view rest = setting;;) {
      const std::size_t comma = rest.find(',');
      if (!readEntry(rest.substr(0, comma), chosen)) unreadable(setting);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    return true;
  }();
  static_cast<void>(read);
  return chosen;
}

}  // namespace

std::optional<int> refusal(Call call) {
  ChosenCall& chosen = plan().byCall[static_cast<std::size_t>(call)];
  if (chosen.at == 0) return std::nullopt;
  const long number = chosen.calls.fetch_add(1) + 1;
  if (number == chosen.at || (chosen.andLater && number > chosen.at)) return chosen.error;
  return std::nullopt;
}

}  // namespace zeph::seam
