/*
 * Builds the plan that tells the test build which calls to refuse, shorten or hold, and reads back
 * the notes a run leaves. Each fault function formats one entry, and withSeamFaults joins the
 * entries into ZEPH_SEAM_FAULTS in fresh options. takeSeamNotes then adds to those same options,
 * and seamNotesOf picks one kind's lines from the file.
 */
#include "support/fault_seam.h"

#include <fstream>

namespace zeph::testing {
namespace {

// The plus sits directly after the number, before any error: "read", 2 and andLater without an
// error give "read:2+".
SeamFault chosen(std::string_view call, int at, bool andLater, std::optional<SystemError> error) {
  std::string entry(call);
  entry += ':';
  entry += std::to_string(at);
  if (andLater) entry += '+';
  if (error) {
    entry += ':';
    entry += std::to_string(codeUnderTest(*error));
  }
  return {entry};
}

// The name the converter under test opens the file by: under Wine, the
// Linux tree is drive Z:.
std::string nameForTheConverter(const std::filesystem::path& file) {
  std::string name = file.string();
  // An absolute path is expected: /tmp/n becomes Z:\tmp\n.
  if (kWindowsConverter) {
    for (char& byte : name) {
      if (byte == '/') byte = '\\';
    }
    name.insert(0, "Z:");
  }
  return name;
}

}  // namespace

SeamFault refuse(std::string_view call, int at, std::optional<SystemError> error) {
  return chosen(call, at, false, error);
}

SeamFault refuseFrom(std::string_view call, int at, std::optional<SystemError> error) {
  return chosen(call, at, true, error);
}

SeamFault shortWrite(int at, std::size_t bytes) {
  return {"short-write:" + std::to_string(at) + ":" + std::to_string(bytes)};
}

SeamFault refuseMemoryOf(std::size_t bytes) { return {"memory-size:" + std::to_string(bytes)}; }

SeamFault hold(std::string_view call, int at, long milliseconds, std::optional<SystemError> error) {
  std::string entry(call);
  // The milliseconds come before the optional error, so "hold-cut", 1 and 200 give
  // "hold-cut:1:200".
  entry += ':' + std::to_string(at) + ':' + std::to_string(milliseconds);
  if (error) entry += ':' + std::to_string(codeUnderTest(*error));
  return {entry};
}

std::string faultyConverterPath() { return ZEPH2MORVA_FAULTY_BINARY; }

RunOptions withSeamFaults(const std::vector<SeamFault>& faults) {
  std::string setting;
  for (const SeamFault& fault : faults) {
    // Commas go only between entries; an empty list leaves the setting empty.
    if (!setting.empty()) setting += ',';
    setting += fault.entry;
  }
  RunOptions options;
  options.converter = faultyConverterPath();
  options.environment = {{"ZEPH_SEAM_FAULTS", setting}};
  return options;
}

void takeSeamNotes(RunOptions& options, const std::filesystem::path& file) {
  options.environment.emplace_back("ZEPH_SEAM_NOTES", nameForTheConverter(file));
}

std::string seamNotesOf(const std::filesystem::path& file, std::string_view kind) {
  std::ifstream in(file, std::ios::binary);
  std::string found;
  // The space ends the kind, so a longer kind with the same beginning does not match.
  const std::string prefix = std::string(kind) + " ";
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(prefix)) found += line.substr(prefix.size()) + "\n";
  }
  return found;
}

}  // namespace zeph::testing
