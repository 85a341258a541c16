// The floor of a run that converts nothing: both files opened, the source read
// to its end in blocks, both closed.
//   floor_read_only SOURCE TARGET
#include "floor_common.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE TARGET\n", argv[0]);
    return 2;
  }
  const int source = zeph::bench::openLikeTheConverter(argv[1]);
  const int target = zeph::bench::openLikeTheConverter(argv[2]);
  static char block[zeph::bench::kBlockBytes];
  while (zeph::bench::readBlock(source, block) != 0) {
  }
  if (close(source) != 0 || close(target) != 0) zeph::bench::fail("close");
  return 0;
}
