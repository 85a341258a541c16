// A small stand-in for libFuzzer's main, for compilers and processors that
// have no libFuzzer (the cross builds for other processors, run under
// qemu-user). It feeds the target every input of the given corpus folders
// and files, then inputs made from them by seeded random changes, for a
// number of runs or seconds. Nothing here steers by coverage: the corpus
// that libFuzzer grows on this machine is what brings the changes close to
// the interesting corners.
//
//   NAME_fuzz [-seed=N] [-runs=N] [-max_total_time=SECONDS] [-max_len=BYTES]
//             [-dict=FILE] [-artifact_prefix=PATH] CORPUS_FOLDER_OR_FILE...
//
// A broken rule aborts in the target, as under libFuzzer; the input that
// broke it is then written to PATHcrash (by default ./crash) and the seed
// and run are printed, so the same run can be repeated.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;
using Input = std::vector<std::uint8_t>;

struct Settings {
  std::uint64_t seed = 1;
  std::uint64_t runs = 0;  // 0: no limit but the time
  std::uint64_t seconds = 0;  // 0: no limit but the runs
  std::size_t maxLength = 4096;
  std::string dictionary;
  std::string artifactPrefix = "./";
  std::vector<std::string> corpus;
};

// The input the target is working on, kept where a signal handler can reach
// it without allocating.
const std::uint8_t* currentData = nullptr;
std::size_t currentSize = 0;
char crashPath[4096] = "./crash";

extern "C" void keepCrashingInput(int signal) {
  const int file = open(crashPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file >= 0) {
    std::size_t written = 0;
    while (written < currentSize) {
      const ssize_t count = write(file, currentData + written, currentSize - written);
      if (count <= 0) break;
      written += static_cast<std::size_t>(count);
    }
    close(file);
  }
  static constexpr char kNote[] = "\nstandalone driver: the crashing input is kept in the artifact file\n";
  [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, kNote, sizeof kNote - 1);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void runOne(const Input& input) {
  currentData = input.data();
  currentSize = input.size();
  LLVMFuzzerTestOneInput(input.data(), input.size());
}

bool readFile(const fs::path& path, Input& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

// libFuzzer's dictionary format: one "quoted" token a line, with the
// escapes \xHH, a backslash before a backslash and one before a quote;
// other lines (comments, blanks) are passed over.
std::vector<Input> readDictionary(const std::string& path) {
  std::vector<Input> tokens;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    const std::size_t open = line.find('"');
    const std::size_t close = line.rfind('"');
    if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
    Input token;
    for (std::size_t i = open + 1; i < close; ++i) {
      if (line[i] == '\\' && i + 1 < close && line[i + 1] == 'x' && i + 3 < close) {
        token.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(i + 2, 2), nullptr, 16)));
        i += 3;
      } else if (line[i] == '\\' && i + 1 < close) {
        token.push_back(static_cast<std::uint8_t>(line[++i]));
      } else {
        token.push_back(static_cast<std::uint8_t>(line[i]));
      }
    }
    if (!token.empty()) tokens.push_back(std::move(token));
  }
  return tokens;
}

class Mutator {
 public:
  Mutator(std::uint64_t seed, std::size_t maxLength, const std::vector<Input>& corpus,
          const std::vector<Input>& dictionary)
      : random_(seed), maxLength_(maxLength), corpus_(corpus), dictionary_(dictionary) {}

  Input next() {
    Input input = corpus_.empty() ? Input{} : corpus_[below(corpus_.size())];
    const std::size_t changes = 1 + below(6);
    for (std::size_t i = 0; i < changes; ++i) change(input);
    if (input.size() > maxLength_) input.resize(maxLength_);
    return input;
  }

 private:
  std::size_t below(std::size_t bound) { return bound == 0 ? 0 : static_cast<std::size_t>(random_() % bound); }
  std::uint8_t anyByte() { return static_cast<std::uint8_t>(random_()); }

  // A byte the line formats care about: digits, signs, the decimal point,
  // blanks and the line ends, more often than chance would bring them.
  std::uint8_t textByte() {
    static constexpr std::string_view kText = "0123456789 +-.eEdD\r\n\x1a,";
    return below(4) == 0 ? anyByte() : static_cast<std::uint8_t>(kText[below(kText.size())]);
  }

  void change(Input& input) {
    switch (below(8)) {
      case 0:  // flip a bit
        if (!input.empty()) input[below(input.size())] ^= static_cast<std::uint8_t>(1u << below(8));
        break;
      case 1:  // replace a byte
        if (!input.empty()) input[below(input.size())] = textByte();
        break;
      case 2: {  // insert a few bytes
        const std::size_t at = below(input.size() + 1);
        const std::size_t count = 1 + below(8);
        for (std::size_t i = 0; i < count; ++i) input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), textByte());
        break;
      }
      case 3: {  // erase a stretch
        if (input.empty()) break;
        const std::size_t at = below(input.size());
        const std::size_t count = 1 + below(std::min<std::size_t>(input.size() - at, 16));
        input.erase(input.begin() + static_cast<std::ptrdiff_t>(at),
                    input.begin() + static_cast<std::ptrdiff_t>(at + count));
        break;
      }
      case 4: {  // insert a dictionary token
        if (dictionary_.empty()) break;
        const Input& token = dictionary_[below(dictionary_.size())];
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(below(input.size() + 1)), token.begin(), token.end());
        break;
      }
      case 5: {  // overwrite with a dictionary token
        if (dictionary_.empty() || input.empty()) break;
        const Input& token = dictionary_[below(dictionary_.size())];
        const std::size_t at = below(input.size());
        for (std::size_t i = 0; i < token.size() && at + i < input.size(); ++i) input[at + i] = token[i];
        break;
      }
      case 6: {  // splice in a stretch of another input
        if (corpus_.empty()) break;
        const Input& other = corpus_[below(corpus_.size())];
        if (other.empty()) break;
        const std::size_t from = below(other.size());
        const std::size_t count = 1 + below(other.size() - from);
        input.insert(input.begin() + static_cast<std::ptrdiff_t>(below(input.size() + 1)),
                     other.begin() + static_cast<std::ptrdiff_t>(from),
                     other.begin() + static_cast<std::ptrdiff_t>(from + count));
        break;
      }
      default: {  // repeat a stretch of itself (long lines, many lines)
        if (input.empty()) break;
        const std::size_t from = below(input.size());
        const std::size_t count = 1 + below(std::min<std::size_t>(input.size() - from, 128));
        const Input stretch(input.begin() + static_cast<std::ptrdiff_t>(from),
                            input.begin() + static_cast<std::ptrdiff_t>(from + count));
        const std::size_t times = 1 + below(8);
        for (std::size_t i = 0; i < times; ++i) input.insert(input.end(), stretch.begin(), stretch.end());
        break;
      }
    }
  }

  std::mt19937_64 random_;
  std::size_t maxLength_;
  const std::vector<Input>& corpus_;
  const std::vector<Input>& dictionary_;
};

bool parse(int argc, char** argv, Settings& settings) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const auto value = [&](std::string_view name) -> const char* {
      return argument.starts_with(name) ? argv[i] + name.size() : nullptr;
    };
    if (const char* text = value("-seed=")) {
      settings.seed = std::strtoull(text, nullptr, 10);
    } else if (const char* runs = value("-runs=")) {
      settings.runs = std::strtoull(runs, nullptr, 10);
    } else if (const char* seconds = value("-max_total_time=")) {
      settings.seconds = std::strtoull(seconds, nullptr, 10);
    } else if (const char* length = value("-max_len=")) {
      settings.maxLength = std::strtoull(length, nullptr, 10);
    } else if (const char* dictionary = value("-dict=")) {
      settings.dictionary = dictionary;
    } else if (const char* prefix = value("-artifact_prefix=")) {
      settings.artifactPrefix = prefix;
    } else if (argument.starts_with("-")) {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      return false;
    } else {
      settings.corpus.emplace_back(argument);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Settings settings;
  if (!parse(argc, argv, settings)) return 2;
  const std::string artifact = settings.artifactPrefix + "crash";
  if (artifact.size() >= sizeof crashPath) return 2;
  std::memcpy(crashPath, artifact.c_str(), artifact.size() + 1);
  for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(signal, keepCrashingInput);

  std::vector<Input> corpus;
  for (const std::string& name : settings.corpus) {
    std::vector<fs::path> files;
    if (fs::is_directory(name)) {
      for (const auto& entry : fs::directory_iterator(name)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
      std::sort(files.begin(), files.end());  // the same order, so the same runs, every time
    } else {
      files.emplace_back(name);
    }
    for (const fs::path& file : files) {
      Input bytes;
      if (!readFile(file, bytes)) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 2;
      }
      corpus.push_back(std::move(bytes));
    }
  }
  const std::vector<Input> dictionary =
      settings.dictionary.empty() ? std::vector<Input>{} : readDictionary(settings.dictionary);
  if (!settings.dictionary.empty() && dictionary.empty()) {
    std::fprintf(stderr, "no token in dictionary %s\n", settings.dictionary.c_str());
    return 2;
  }

  std::fprintf(stderr, "standalone driver: seed %llu, %zu corpus inputs, %zu dictionary tokens\n",
               static_cast<unsigned long long>(settings.seed), corpus.size(), dictionary.size());
  for (const Input& input : corpus) runOne(input);

  const auto started = std::chrono::steady_clock::now();
  const auto timeIsUp = [&] {
    return settings.seconds != 0 &&
           std::chrono::steady_clock::now() - started >= std::chrono::seconds(settings.seconds);
  };
  Mutator mutator(settings.seed, settings.maxLength, corpus, dictionary);
  std::uint64_t run = 0;
  if (settings.runs == 0 && settings.seconds == 0) settings.runs = 10000;
  while ((settings.runs == 0 || run < settings.runs) && !timeIsUp()) {
    ++run;
    const Input input = mutator.next();
    runOne(input);
  }
  std::fprintf(stderr, "Done %llu runs in %lld second(s) after the %zu corpus inputs\n",
               static_cast<unsigned long long>(run),
               static_cast<long long>(
                   std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count()),
               corpus.size());
  return 0;
}
