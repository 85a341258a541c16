// A fresh directory per test, removed afterwards, with helpers for the
// bytes of the files in it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zeph::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

inline constexpr std::string_view kSourceName = "ZEPH-data-A-sept08.txt";
inline constexpr std::string_view kTargetName = "out-MORVA-A-sept08.txt";

}  // namespace zeph::testing
