// The whole-process benchmark: times the built converter against floor
// programs that do only the system work no converter can avoid, on the same
// files, and reports each median as a ratio to its floor together with the
// peak resident memory of every program.
//
//   process_bench BUILD_DIR [--runs N] [--dir PARENT] [--cases adrbcm] [--keep]
//
// BUILD_DIR is a build with -DZEPH_BUILD_BENCH=ON; nothing is built here. The
// inputs are generated into a fresh directory under PARENT ($TMPDIR or /tmp
// by default), removed afterwards unless --keep is given (then they serve a
// profiler). The sources of (a), (b') and (r) are realistic: written as one
// program writes a line list, one spelling of the frequency throughout
// (realistic_source.h). The cases: (a) 1,000,000 converted lines against a
// floor that reads the source in blocks and makes as many writes of 68 bytes
// and the one cut; (b') 1,000,000 dropped lines, against a floor that only
// reads; (r) 1,000,000 lines of which about one in eight is dropped, with
// the other spelling, against the floor that writes as many lines as are
// kept; (b) the stress case, 1,000,000 dropped lines whose texts change
// spelling from line to line (sample_lines.h), timed with no goal, and (c) one line of
// 100,000,000 bytes, both against the floor that only reads; (m) 10
// converted lines, whose peak memory is the baseline for that of (a). In
// (a), (b') and (r) the check of the same folder (zeph2morva --check, its
// report on the null device) is timed too, against the run beside it: it
// may take no longer than the run it describes, and on the dropped lines,
// one note each, at most 1.2 times. The exit status is 0 only when every
// goal checked is met.
//
// The runner forks and executes each program itself and takes its peak
// resident memory from wait4. A forked child starts out counting the pages of
// its parent, so the runner holds no large buffer at any time: the inputs are
// written through one small block.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "formats/target_line.h"
#include "realistic_source.h"
#include "sample_lines.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSourceName = "ZEPH-data-A-sept08.txt";
constexpr std::string_view kTargetName = "out-MORVA-A-sept08.txt";
constexpr unsigned long long kManyLines = 1'000'000;
constexpr unsigned long long kFewLines = 10;
constexpr unsigned long long kLongLineBytes = 100'000'000;
// The share of the realistic mixed file's lines that the converter drops.
constexpr int kRealisticDroppedPercent = 12;
// The converter keeps a line's first columns only: its memory on the long
// line is that of any short run.
constexpr long kLongLinePeakKiB = 8 * 1024;
constexpr unsigned long long kTargetLineBytes = zeph::formats::kTargetLineBytes;
// The write-cost probe: rounds of this many writes of one target line each.
constexpr int kProbeWrites = 100'000;
constexpr int kProbeRounds = 5;

// The folder of this run's inputs, removed on every way out but --keep.
fs::path inputsRoot;
bool keepInputs = false;

void removeInputs() {
  if (inputsRoot.empty() || keepInputs) return;
  std::error_code ignored;
  fs::remove_all(inputsRoot, ignored);
}

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "process_bench: %s\n", what.c_str());
  removeInputs();
  std::exit(2);
}

// Writes a file through one small block, so the runner never grows.
class BlockWriter {
 public:
  explicit BlockWriter(const fs::path& path) : fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {
    if (fd_ < 0) die("cannot create " + path.string() + ": " + std::strerror(errno));
  }
  ~BlockWriter() {
    flush();
    close(fd_);
  }
  void put(std::string_view bytes) {
    while (!bytes.empty()) {
      const std::size_t take = std::min(bytes.size(), sizeof block_ - used_);
      std::memcpy(block_ + used_, bytes.data(), take);
      used_ += take;
      bytes.remove_prefix(take);
      if (used_ == sizeof block_) flush();
    }
  }

 private:
  void flush() {
    std::size_t done = 0;
    while (done < used_) {
      const ssize_t count = write(fd_, block_ + done, used_ - done);
      if (count <= 0) die(std::string("cannot write an input: ") + std::strerror(errno));
      done += static_cast<std::size_t>(count);
    }
    used_ = 0;
  }
  int fd_;
  std::size_t used_ = 0;
  char block_[64 * 1024];
};

// Every fifth line ends in CR LF, the others in LF, as in lists that went
// through more than one editor.
std::string_view lineEnd(unsigned long long index) { return index % 5 == 0 ? "\r\n" : "\n"; }

// Each writer returns the number of lines the converter keeps.
unsigned long long writeStressDroppedLines(const fs::path& folder, unsigned long long count) {
  BlockWriter out(folder / kSourceName);
  for (unsigned long long i = 0; i < count; ++i) {
    out.put(zeph::bench::droppedLine(i));
    out.put(lineEnd(i));
  }
  return 0;
}

// A realistic source ends every line the same way, as its program does.
using zeph::bench::FrequencySpelling;
using zeph::bench::LineFate;

unsigned long long writeRealisticLines(const fs::path& folder, unsigned long long count, FrequencySpelling spelling,
                                       LineFate (*fateOf)(unsigned long long index)) {
  BlockWriter out(folder / kSourceName);
  unsigned long long kept = 0;
  for (unsigned long long i = 0; i < count; ++i) {
    const LineFate fate = fateOf(i);
    kept += fate == LineFate::Converted;
    out.put(zeph::bench::realisticLine(i, spelling, fate));
    out.put("\n");
  }
  return kept;
}

LineFate alwaysConverted(unsigned long long) { return LineFate::Converted; }
LineFate alwaysDropped(unsigned long long index) {
  return index % 2 == 0 ? LineFate::DroppedByMarker : LineFate::DroppedByLabel;
}
LineFate sometimesDropped(unsigned long long index) {
  return zeph::bench::realisticFate(index, kRealisticDroppedPercent);
}

// One line of kLongLineBytes bytes before its line feed: the 66 columns of a
// line with the -900 marker, then a remark that runs on and on.
unsigned long long writeLongLine(const fs::path& folder) {
  BlockWriter out(folder / kSourceName);
  const std::string columns = zeph::bench::unmeasuredLine();
  out.put(columns);
  static constexpr std::string_view kRemark = "remark: blended with a neighbour, see notes 12-17; ";
  unsigned long long left = kLongLineBytes - columns.size();
  while (left > 0) {
    const std::size_t take = static_cast<std::size_t>(std::min<unsigned long long>(left, kRemark.size()));
    out.put(kRemark.substr(0, take));
    left -= take;
  }
  out.put("\n");
  return 0;
}

struct Measure {
  double wallMs = 0;
  double userMs = 0;
  double systemMs = 0;
  long peakKiB = 0;
  double cpuMs() const { return userMs + systemMs; }
};

double milliseconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) * 1e-3;
}

double seconds(const timespec& at) { return static_cast<double>(at.tv_sec) + static_cast<double>(at.tv_nsec) * 1e-9; }

// What a timed program leaves: a target of the expected size, or, for the
// check, no target at all and its report on the null device.
enum class Leaves { Target, Nothing };

// Runs the program in the folder, from a target that does not exist yet, and
// checks that it ended well and left what it should.
Measure runOnce(const std::vector<std::string>& argv, const fs::path& folder, unsigned long long targetBytes,
                Leaves leaves = Leaves::Target) {
  std::error_code ignored;
  fs::remove(folder / kTargetName, ignored);
  const fs::path errors = folder / "stderr.txt";

  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  timespec start{};
  timespec end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t child = fork();
  if (child < 0) die(std::string("fork: ") + std::strerror(errno));
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int out = leaves == Leaves::Nothing ? open("/dev/null", O_WRONLY) : err;
    if (in < 0 || err < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) die(std::string("wait4: ") + std::strerror(errno));
  clock_gettime(CLOCK_MONOTONIC, &end);

  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    die(argv[0] + " ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
        " in " + folder.string() + "; see " + errors.string());
  }
  std::error_code sizeError;
  const auto size = fs::file_size(folder / kTargetName, sizeError);
  if (leaves == Leaves::Nothing) {
    if (fs::exists(folder / kTargetName)) die(argv[0] + " " + argv.back() + " left a target in " + folder.string());
  } else if (sizeError || size != targetBytes) {
    die(argv[0] + " left a target of " + std::to_string(sizeError ? 0 : size) + " bytes in " + folder.string() +
        ", not " + std::to_string(targetBytes));
  }
  Measure measure;
  measure.wallMs = (seconds(end) - seconds(start)) * 1e3;
  measure.userMs = milliseconds(usage.ru_utime);
  measure.systemMs = milliseconds(usage.ru_stime);
  measure.peakKiB = usage.ru_maxrss;
  return measure;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Program {
  std::vector<std::string> argv;
  std::vector<Measure> runs;
  double medianOf(double (*of)(const Measure&)) const {
    std::vector<double> v;
    for (const Measure& m : runs) v.push_back(of(m));
    return median(v);
  }
  double wall() const { return medianOf([](const Measure& m) { return m.wallMs; }); }
  double cpu() const { return medianOf([](const Measure& m) { return m.cpuMs(); }); }
  double user() const { return medianOf([](const Measure& m) { return m.userMs; }); }
  double system() const { return medianOf([](const Measure& m) { return m.systemMs; }); }
  long peakKiB() const {
    long peak = 0;
    for (const Measure& m : runs) peak = std::max(peak, m.peakKiB);
    return peak;
  }
};

struct Case {
  char key;  // the letter that --cases selects it by
  std::string label;
  unsigned long long sourceLines;
  unsigned long long targetLines;
  double goal;  // the paired ratio of wall times (x pair), at most; 0 for none
  unsigned long long (*writeSource)(const fs::path& folder);  // returns the target's lines
  bool readsOnly;  // its floor reads and writes nothing
  fs::path folder;
  Program floor;
  Program converter;
  // The check of the same folder, timed against the converter run beside
  // it: its paired ratio at most this; 0 for no check.
  double checkGoal = 0;
  Program check;
};

const Case* find(const std::vector<Case>& cases, char key) {
  for (const Case& c : cases) {
    if (c.key == key) return &c;
  }
  return nullptr;
}

std::string loadAverage() {
  char text[128] = {};
  const int fd = open("/proc/loadavg", O_RDONLY);
  if (fd < 0) return "unknown";
  const ssize_t count = read(fd, text, sizeof text - 1);
  close(fd);
  std::string load(text, count > 0 ? static_cast<std::size_t>(count) : 0);
  // The three averages only.
  std::size_t cut = 0;
  for (int fields = 0; fields < 3 && cut != std::string::npos; ++fields) cut = load.find(' ', cut + 1);
  return load.substr(0, cut);
}

std::string fileSystemOf(const fs::path& folder) {
  struct statfs info {};
  if (statfs(folder.c_str(), &info) != 0) return "unknown";
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0x01021994: return "tmpfs";
    case 0xEF53: return "ext2/3/4";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    case 0x794C7630: return "overlayfs";
    default: {
      char hex[32];
      std::snprintf(hex, sizeof hex, "type 0x%lx", static_cast<unsigned long>(info.f_type));
      return hex;
    }
  }
}

// What one write of a target line costs on this machine, to a file in the
// inputs' folder: the best of a few rounds, in wall and in CPU time. On a
// machine where it is dear, the converter's own work hides behind its
// writes; where it is cheap, the ratios show that work.
struct WriteCost {
  double wallNs = 0;
  double cpuNs = 0;
};

WriteCost probeWriteCost(const fs::path& folder) {
  const fs::path file = folder / "write-probe";
  char line[kTargetLineBytes];
  std::memset(line, ' ', sizeof line);
  WriteCost best{1e300, 1e300};
  for (int round = 0; round < kProbeRounds; ++round) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) die("cannot create " + file.string() + ": " + std::strerror(errno));
    timespec wallStart{}, cpuStart{}, wallEnd{}, cpuEnd{};
    clock_gettime(CLOCK_MONOTONIC, &wallStart);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
    for (int i = 0; i < kProbeWrites; ++i) {
      if (write(fd, line, sizeof line) != static_cast<ssize_t>(sizeof line)) die("the write probe failed");
    }
    clock_gettime(CLOCK_MONOTONIC, &wallEnd);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
    close(fd);
    best.wallNs = std::min(best.wallNs, (seconds(wallEnd) - seconds(wallStart)) * 1e9 / kProbeWrites);
    best.cpuNs = std::min(best.cpuNs, (seconds(cpuEnd) - seconds(cpuStart)) * 1e9 / kProbeWrites);
  }
  fs::remove(file);
  return best;
}

void usage(const char* self) {
  std::fprintf(stderr, "usage: %s BUILD_DIR [--runs N] [--dir PARENT] [--cases adrbcm] [--keep]\n", self);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) usage(argv[0]);
  const fs::path build = fs::absolute(argv[1]);
  int runs = 11;
  fs::path parent = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp";
  std::string selected = "adrbcm";
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (arg == "--dir" && i + 1 < argc) {
      parent = argv[++i];
    } else if (arg == "--cases" && i + 1 < argc) {
      selected = argv[++i];
    } else if (arg == "--keep") {
      keepInputs = true;
    } else {
      usage(argv[0]);
    }
  }
  if (runs < 1) usage(argv[0]);

  const std::string converter = (build / "zeph2morva").string();
  const std::string floorReadWrite = (build / "bench" / "floor_read_write").string();
  const std::string floorReadOnly = (build / "bench" / "floor_read_only").string();
  for (const std::string& program : {converter, floorReadWrite, floorReadOnly}) {
    if (access(program.c_str(), X_OK) != 0) {
      die(program + " is missing: configure with -DCMAKE_BUILD_TYPE=Release -DZEPH_BUILD_BENCH=ON and build");
    }
  }

  std::vector<Case> cases;
  // The target's line count of each case is what its source writer returns.
  constexpr unsigned long long kCountedWhenWritten = 0;
  const std::vector<Case> all = {
      {'a', "(a) 1,000,000 converted lines", kManyLines, kCountedWhenWritten, 1.15,
       [](const fs::path& folder) {
         return writeRealisticLines(folder, kManyLines, FrequencySpelling::SevenDecimals, alwaysConverted);
       },
       false, {}, {}, {}, 1.0, {}},
      {'d', "(b') 1,000,000 dropped lines", kManyLines, kCountedWhenWritten, 5.0,
       [](const fs::path& folder) {
         return writeRealisticLines(folder, kManyLines, FrequencySpelling::SevenDecimals, alwaysDropped);
       },
       true, {}, {}, {}, 1.2, {}},
      {'r', "(r) 1,000,000 lines, 12% dropped", kManyLines, kCountedWhenWritten, 1.15,
       [](const fs::path& folder) {
         return writeRealisticLines(folder, kManyLines, FrequencySpelling::FourDecimals, sometimesDropped);
       },
       false, {}, {}, {}, 1.0, {}},
      {'b', "(b) 1,000,000 dropped, stress mix", kManyLines, kCountedWhenWritten, 0,
       [](const fs::path& folder) { return writeStressDroppedLines(folder, kManyLines); }, true, {}, {}, {}, 0, {}},
      {'c', "(c) one line of 100,000,000 bytes", 1, kCountedWhenWritten, 1.3, writeLongLine, true, {}, {}, {}, 0, {}},
      {'m', "(m) 10 converted lines", kFewLines, kCountedWhenWritten, 1.20,
       [](const fs::path& folder) {
         return writeRealisticLines(folder, kFewLines, FrequencySpelling::SevenDecimals, alwaysConverted);
       },
       false, {}, {}, {}, 0, {}},
  };
  for (const Case& c : all) {
    if (selected.find(c.key) != std::string::npos) cases.push_back(c);
  }
  if (cases.empty()) usage(argv[0]);

  std::string pattern = (fs::absolute(parent) / "zeph-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) die("mkdtemp under " + parent.string() + ": " + std::strerror(errno));
  const fs::path root = pattern;
  inputsRoot = root;

  std::printf("inputs in %s (%s); %d timed runs of each program, floors interleaved\n", root.c_str(),
              fileSystemOf(root).c_str(), runs);
  std::printf("load average before: %s\n", loadAverage().c_str());
  const WriteCost writeCost = probeWriteCost(root);
  std::printf("one %llu-byte write here: %.0f ns wall, %.0f ns CPU (best of %d rounds of %d)\n", kTargetLineBytes,
              writeCost.wallNs, writeCost.cpuNs, kProbeRounds, kProbeWrites);
  std::fflush(stdout);

  const std::string source(kSourceName);
  const std::string target(kTargetName);
  for (Case& c : cases) {
    c.folder = root / std::string(1, c.key);
    fs::create_directory(c.folder);
    c.targetLines = c.writeSource(c.folder);
    c.converter.argv = {converter};
    c.check.argv = {converter, "--check"};
    c.floor.argv = c.readsOnly ? std::vector<std::string>{floorReadOnly, source, target}
                               : std::vector<std::string>{floorReadWrite, source, target,
                                                          std::to_string(c.targetLines)};
  }

  // One untimed run of each brings the files and the programs into memory.
  for (Case& c : cases) {
    runOnce(c.floor.argv, c.folder, c.targetLines * kTargetLineBytes);
    runOnce(c.converter.argv, c.folder, c.targetLines * kTargetLineBytes);
    if (c.checkGoal > 0) runOnce(c.check.argv, c.folder, 0, Leaves::Nothing);
  }
  // Each round runs every case's floor and converter back to back, in turns
  // first, so that a slow spell of the machine falls on both.
  for (int round = 0; round < runs; ++round) {
    for (Case& c : cases) {
      Program& first = round % 2 == 0 ? c.floor : c.converter;
      Program& second = round % 2 == 0 ? c.converter : c.floor;
      first.runs.push_back(runOnce(first.argv, c.folder, c.targetLines * kTargetLineBytes));
      second.runs.push_back(runOnce(second.argv, c.folder, c.targetLines * kTargetLineBytes));
      if (c.checkGoal > 0) c.check.runs.push_back(runOnce(c.check.argv, c.folder, 0, Leaves::Nothing));
    }
  }

  std::printf("load average after:  %s\n\n", loadAverage().c_str());
  std::printf("%-34s %-17s %10s %10s %10s %10s %12s %8s %8s %8s  %s\n", "case", "program", "wall ms", "cpu ms",
              "user ms", "sys ms", "peak RSS KiB", "x wall", "x cpu", "x pair", "goal (x pair)");
  bool allMet = true;
  for (const Case& c : cases) {
    const double wallRatio = c.converter.wall() / c.floor.wall();
    const double cpuRatio = c.converter.cpu() / c.floor.cpu();
    // Each converter run over the floor run right beside it: a slow spell of
    // the machine that lasts a few runs cancels out of these.
    std::vector<double> pairRatios;
    for (std::size_t i = 0; i < c.converter.runs.size(); ++i) {
      pairRatios.push_back(c.converter.runs[i].wallMs / c.floor.runs[i].wallMs);
    }
    const double pairRatio = median(pairRatios);
    std::printf("%-34s %-17s %10.2f %10.2f %10.2f %10.2f %12ld\n", c.label.c_str(),
                fs::path(c.floor.argv[0]).filename().c_str(), c.floor.wall(), c.floor.cpu(), c.floor.user(),
                c.floor.system(), c.floor.peakKiB());
    std::string verdict = "-";
    if (c.goal > 0) {
      const bool met = pairRatio <= c.goal;
      allMet = allMet && met;
      char text[64];
      std::snprintf(text, sizeof text, "<= %.2f %s", c.goal, met ? "met" : "NOT MET");
      verdict = text;
    }
    std::printf("%-34s %-17s %10.2f %10.2f %10.2f %10.2f %12ld %8.3f %8.3f %8.3f  %s\n", "", "zeph2morva",
                c.converter.wall(), c.converter.cpu(), c.converter.user(), c.converter.system(),
                c.converter.peakKiB(), wallRatio, cpuRatio, pairRatio, verdict.c_str());
  }
  std::printf("\n%-34s %10s %10s %10s %12s %8s  %s\n", "the check (report to /dev/null)", "wall ms", "cpu ms",
              "run ms", "peak RSS KiB", "x run", "goal (x run, paired)");
  for (const Case& c : cases) {
    if (c.checkGoal <= 0) continue;
    // Each check over the run just before it, in the same round.
    std::vector<double> pairRatios;
    for (std::size_t i = 0; i < c.check.runs.size(); ++i) {
      pairRatios.push_back(c.check.runs[i].wallMs / c.converter.runs[i].wallMs);
    }
    const double pairRatio = median(pairRatios);
    const bool met = pairRatio <= c.checkGoal;
    allMet = allMet && met;
    std::printf("%-34s %10.2f %10.2f %10.2f %12ld %8.3f  <= %.2f %s\n", c.label.c_str(), c.check.wall(),
                c.check.cpu(), c.converter.wall(), c.check.peakKiB(), pairRatio, c.checkGoal,
                met ? "met" : "NOT MET");
  }
  std::printf("\nper source line (medians), converter over floor:\n");
  for (const Case& c : cases) {
    if (c.sourceLines < kManyLines) continue;
    const double toNsPerLine = 1e6 / static_cast<double>(c.sourceLines);
    std::printf("%-34s user %6.1f ns over %6.1f, system %6.1f ns over %6.1f\n", c.label.c_str(),
                c.converter.user() * toNsPerLine, c.floor.user() * toNsPerLine, c.converter.system() * toNsPerLine,
                c.floor.system() * toNsPerLine);
  }
  std::printf("\n");
  if (const Case* longLine = find(cases, 'c')) {
    const long peak = longLine->converter.peakKiB();
    const bool met = peak <= kLongLinePeakKiB;
    allMet = allMet && met;
    std::printf("peak RSS on the long line: %ld KiB (goal <= %ld KiB, whatever the line's length: %s)\n", peak,
                kLongLinePeakKiB, met ? "met" : "NOT MET");
  }
  const Case* many = find(cases, 'a');
  const Case* few = find(cases, 'm');
  if (many != nullptr && few != nullptr) {
    const long growth = many->converter.peakKiB() - few->converter.peakKiB();
    const bool met = growth <= 1024;
    allMet = allMet && met;
    std::printf("peak RSS, 1,000,000 converted lines over 10: %+ld KiB (goal <= 1024 KiB: %s)\n", growth,
                met ? "met" : "NOT MET");
  }
  std::printf("x wall, x cpu: the converter's median over its floor's median (cpu = user + system);\n"
              "x pair: the median of each converter run's wall time over that of the floor run beside it;\n"
              "peak RSS: the highest of all timed runs\n");

  if (keepInputs) std::printf("inputs kept in %s\n", root.c_str());
  removeInputs();
  return allMet ? 0 : 1;
}
