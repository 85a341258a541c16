// How the process ends: once, by the thread that holds the ending
// (diag/ending_claim.h), with every file released.
#pragma once

#include <cstdint>

namespace zeph::diag {

// How every open file is released before the process ends; installed by the
// run that owns the files. Each file's busy mark is taken first
// (`MarkTakeover`), so no file is closed under a read or write.
using FileCloser = void (*)();
void setFileCloser(FileCloser closeAllFiles);

// The normal end after the last source line: files released, status 0.
[[noreturn]] void endNormally();

// Releases the files and ends with the given status. The caller holds the ending.
[[noreturn]] void closeFilesAndEnd(std::uint32_t status);

// Releases the files and ends as a process interrupted by control-C ends,
// which no parent can take for a finished run. The caller holds the ending.
[[noreturn]] void closeFilesAndEndInterrupted();

}  // namespace zeph::diag
