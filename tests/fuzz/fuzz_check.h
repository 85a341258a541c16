// What the fuzz targets share: a check that stops the run loudly, so that
// libFuzzer keeps the input that broke a rule, and a small deterministic
// stream of choices drawn from the input's leading bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace zeph::fuzz {

[[noreturn]] inline void broken(const char* rule, std::string_view detail = {}) {
  std::fprintf(stderr, "\nrule broken: %s\n", rule);
  if (!detail.empty()) {
    std::fprintf(stderr, "  detail: '");
    constexpr std::size_t kShown = 600;  // the crashing input itself is kept whole
    for (const char byte : detail.substr(0, kShown)) {
      const auto code = static_cast<unsigned char>(byte);
      if (code >= 32 && code < 127 && byte != '\\' && byte != '\'') {
        std::fputc(byte, stderr);
      } else {
        std::fprintf(stderr, "\\x%02x", code);
      }
    }
    std::fprintf(stderr, "'%s\n", detail.size() > kShown ? " (cut short)" : "");
  }
  std::abort();
}

inline void require(bool holds, const char* rule, std::string_view detail = {}) {
  if (!holds) broken(rule, detail);
}

// The input's bytes taken from the front; zeros once they run out.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

  template <typename Unsigned>
  Unsigned bits() {
    Unsigned value = 0;
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i) value = static_cast<Unsigned>(value << 8 | byte());
    return value;
  }

  std::string_view rest() {
    const std::string_view left(reinterpret_cast<const char*>(data_) + at_, size_ - at_);
    at_ = size_;
    return left;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace zeph::fuzz
