// The benchmark's sources are made from seeded numbers, so that every run
// of a benchmark reads the same bytes.
#pragma once

#include <cstdint>

namespace zeph::bench {

// splitmix64: a well-mixed value for each index, nothing kept between calls.
inline std::uint64_t mix(std::uint64_t value) {
  value += 0x9E3779B97F4A7C15u;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9u;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBu;
  return value ^ (value >> 31);
}

class Dice {
 public:
  explicit Dice(std::uint64_t seed) : state_(mix(seed)) {}
  // 0 to bound - 1, of the bound's own type.
  template <typename Integer>
  Integer below(Integer bound) {
    state_ = mix(state_);
    return static_cast<Integer>(state_ % static_cast<std::uint64_t>(bound));
  }

 private:
  std::uint64_t state_;
};

}  // namespace zeph::bench
