#include "seam/fault_plan.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace zeph::seam {
namespace {

constexpr const char* kSettingName = "ZEPH_SEAM_FAULTS";

struct ChosenCall {
  long at = 0;  // which call is chosen, counting from 1; 0 for none
  bool andLater = false;
  long value = 0;  // the error code, the byte count or the milliseconds
  Hold hold;
  std::atomic<long> calls{0};

  // Counts this call; true when it is a chosen one.
  bool strikes() {
    if (at == 0) return false;
    const long number = calls.fetch_add(1) + 1;
    return number == at || (andLater && number > at);
  }
};

constexpr std::size_t kMostRefusedSizes = 8;

struct Plan {
  std::array<ChosenCall, kKinds.size()> byCall;
  std::array<std::size_t, kMostRefusedSizes> refusedSizes{};
  std::size_t refusedSizeCount = 0;
};

[[noreturn]] void unreadable(std::string_view setting) {
  // Through the C library's own stream, beneath the seam, which may be
  // told to refuse the program's writes to standard error.
  std::fprintf(stderr, "zeph2morva_faulty: cannot read %s=%.*s\n", kSettingName, static_cast<int>(setting.size()),
               setting.data());
  std::_Exit(static_cast<int>(kUnreadableSetting));
}

// Reads a number at the start of `text` and moves past it.
bool readNumber(std::string_view& text, long& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

// ":" and a non-zero error code, moved past.
bool readError(std::string_view& text, long& error) {
  if (!text.starts_with(':')) return false;
  text.remove_prefix(1);
  // A refusal that reports success would be no refusal.
  return readNumber(text, error) && error != 0;
}

// What a held call's file does after its milliseconds: nothing more, or
// ":ERROR".
bool readHoldEnd(std::string_view& text, Hold& hold) {
  if (text.empty()) return true;
  long error = 0;
  if (!readError(text, error)) return false;
  hold.end = HoldEnd::Refused;
  hold.error = static_cast<int>(error);
  return true;
}

bool readMemorySize(std::string_view entry, Plan& plan) {
  long bytes = 0;
  if (!readNumber(entry, bytes) || bytes < 0 || !entry.empty()) return false;
  if (plan.refusedSizeCount == kMostRefusedSizes) return false;
  plan.refusedSizes[plan.refusedSizeCount++] = static_cast<std::size_t>(bytes);
  return true;
}

// One KIND:N[+][:VALUE] entry into the plan; false when it cannot be read.
bool readEntry(std::string_view entry, Plan& plan) {
  const std::size_t colon = entry.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view name = entry.substr(0, colon);
  entry.remove_prefix(colon + 1);
  if (name == kMemorySizeName) return readMemorySize(entry, plan);
  for (const Kind& kind : kKinds) {
    if (kind.name != name) continue;
    ChosenCall& chosen = plan.byCall[static_cast<std::size_t>(kind.call)];
    if (chosen.at != 0 || !readNumber(entry, chosen.at) || chosen.at < 1) return false;
    if (entry.starts_with('+')) {
      chosen.andLater = true;
      entry.remove_prefix(1);
    }
    switch (kind.value) {
      case Value::None:
        break;
      case Value::SystemError:
        if (!readError(entry, chosen.value)) return false;
        break;
      case Value::Bytes:
      case Value::Milliseconds:
        if (!entry.starts_with(':')) return false;
        entry.remove_prefix(1);
        if (!readNumber(entry, chosen.value) || chosen.value < 0) return false;
        if (kind.value == Value::Milliseconds) {
          chosen.hold.milliseconds = chosen.value;
          if (!readHoldEnd(entry, chosen.hold)) return false;
        }
        break;
    }
    return entry.empty();
  }
  return false;
}

Plan thePlan;
enum class PlanState { Unread, Reading, Read };
std::atomic<PlanState> planState{PlanState::Unread};

// Read once, on the first call the seam stands in front of: that may come
// before the program's own start (the C run-time's start-up allocates), so
// no guarded static is used, whose guard may itself allocate. The calls the
// reading itself makes are not counted.
Plan* plan() {
  PlanState state = planState.load();
  if (state == PlanState::Read) return &thePlan;
  if (state == PlanState::Reading || !planState.compare_exchange_strong(state, PlanState::Reading)) return nullptr;
  const char* setting = std::getenv(kSettingName);
  if (setting != nullptr) {
    for (std::string_view rest = setting; !rest.empty();) {
      const std::size_t comma = rest.find(',');
      if (!readEntry(rest.substr(0, comma), thePlan)) unreadable(setting);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
      if (rest.empty()) unreadable(setting);
    }
  }
  planState.store(PlanState::Read);
  return &thePlan;
}

// A call made while the plan is being read: counted by nobody.
ChosenCall uncounted;

ChosenCall& chosenFor(Call call) {
  Plan* chosen = plan();
  return chosen != nullptr ? chosen->byCall[static_cast<std::size_t>(call)] : uncounted;
}

}  // namespace

std::optional<int> refusal(Call call) {
  ChosenCall& chosen = chosenFor(call);
  if (!chosen.strikes()) return std::nullopt;
  return static_cast<int>(chosen.value);
}

WriteFate nextWrite() {
  WriteFate fate;
  // Each kind counts the call, whichever of them chooses it.
  const bool refused = chosenFor(Call::Write).strikes();
  const bool shortened = chosenFor(Call::ShortWrite).strikes();
  const bool held = chosenFor(Call::HoldWrite).strikes();
  if (refused) fate.refusedWith = static_cast<int>(chosenFor(Call::Write).value);
  if (shortened) fate.takesOnly = static_cast<std::size_t>(chosenFor(Call::ShortWrite).value);
  if (held) fate.hold = chosenFor(Call::HoldWrite).hold;
  return fate;
}

CutFate nextCut() {
  CutFate fate;
  const bool refused = chosenFor(Call::Cut).strikes();
  const bool held = chosenFor(Call::HoldCut).strikes();
  if (refused) fate.refusedWith = static_cast<int>(chosenFor(Call::Cut).value);
  if (held) fate.hold = chosenFor(Call::HoldCut).hold;
  return fate;
}

bool refusesMemory(std::size_t bytes) {
  const Plan* chosen = plan();
  if (chosen == nullptr) return false;
  const bool counted = chosenFor(Call::Memory).strikes();
  for (std::size_t i = 0; i < chosen->refusedSizeCount; ++i) {
    if (chosen->refusedSizes[i] == bytes) return true;
  }
  return counted;
}

}  // namespace zeph::seam
