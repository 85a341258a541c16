// The floor of a run that converts LINES lines: both files opened, the source
// read to its end in blocks, one write of a target line's 68 bytes per line,
// the target cut once after its first line, both closed. The writes are spread over the
// blocks in proportion to the bytes read, as the converter's follow its reads.
//   floor_read_write SOURCE TARGET LINES
#include <sys/stat.h>

#include <cstring>

#include "floor_common.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SOURCE TARGET LINES\n", argv[0]);
    return 2;
  }
  const unsigned long long lines = std::strtoull(argv[3], nullptr, 10);
  const int source = zeph::bench::openLikeTheConverter(argv[1]);
  const int target = zeph::bench::openLikeTheConverter(argv[2]);
  struct stat status {};
  if (fstat(source, &status) != 0) zeph::bench::fail("fstat");
  const auto total = static_cast<unsigned long long>(status.st_size);

  static char block[zeph::bench::kBlockBytes];
  char line[zeph::bench::kTargetLineBytes];
  std::memset(line, ' ', sizeof line);
  line[zeph::bench::kTargetColumns] = '\r';
  line[zeph::bench::kTargetColumns + 1] = '\n';

  unsigned long long read = 0;
  unsigned long long written = 0;
  const auto writeUpTo = [&](unsigned long long due) {
    for (; written < due; ++written) {
      if (write(target, line, sizeof line) != static_cast<ssize_t>(sizeof line)) zeph::bench::fail("write");
      if (written == 0 && ftruncate(target, sizeof line) != 0) zeph::bench::fail("ftruncate");
    }
  };
  for (;;) {
    const std::size_t count = zeph::bench::readBlock(source, block);
    if (count == 0) break;
    read += count;
    // Lines due so far, in proportion; the last block settles the count exactly.
    const long double share = static_cast<long double>(read) / static_cast<long double>(total ? total : 1);
    const auto due = static_cast<unsigned long long>(share * static_cast<long double>(lines));
    writeUpTo(due < lines ? due : lines);
  }
  writeUpTo(lines);
  if (close(source) != 0 || close(target) != 0) zeph::bench::fail("close");
  return 0;
}
