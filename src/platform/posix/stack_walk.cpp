#include "platform/stack_walk.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <execinfo.h>
#include <link.h>
#include <sys/auxv.h>

namespace zeph::platform {
namespace {

// Demangled names of the last walk, kept per thread so the views stay valid.
thread_local char* demangled[kMostStackFrames];

std::string_view baseName(const char* path) {
  if (path == nullptr) return {};
  const char* slash = std::strrchr(path, '/');
  return slash != nullptr ? slash + 1 : path;
}

// The loaded object that holds an address: the program itself (static or
// not) or a shared library, with where it was loaded and its dynamic section.
struct LoadedObject {
  std::uintptr_t address = 0;
  const char* path = nullptr;
  std::uintptr_t base = 0;
  const ElfW(Dyn)* dynamic = nullptr;
};

int findObject(dl_phdr_info* info, std::size_t, void* found) {
  auto& object = *static_cast<LoadedObject*>(found);
  bool holds = false;
  const ElfW(Dyn)* dynamic = nullptr;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (segment.p_type == PT_LOAD && object.address >= start && object.address - start < segment.p_memsz) holds = true;
    if (segment.p_type == PT_DYNAMIC) dynamic = reinterpret_cast<const ElfW(Dyn)*>(start);
  }
  if (!holds) return 0;
  object.path = info->dlpi_name;
  object.base = info->dlpi_addr;
  object.dynamic = dynamic;
  return 1;
}

// The dynamic symbol table of a loaded object: the table the dynamic
// loader reads, which stripping keeps, and a static program has too when it
// exports symbols.
struct SymbolTable {
  const ElfW(Sym)* symbols = nullptr;
  const char* names = nullptr;
  std::size_t count = 0;
};

// The table's count is told only by its hash table: the old one holds it,
// the GNU one ends the chain of the last bucket at the last symbol.
std::size_t symbolsIn(const ElfW(Word)* oldHash, const std::uint32_t* gnuHash) {
  if (oldHash != nullptr) return oldHash[1];
  if (gnuHash == nullptr) return 0;
  const std::uint32_t buckets = gnuHash[0];
  const std::uint32_t firstHashed = gnuHash[1];
  const std::uint32_t bloomWords = gnuHash[2];
  const auto* bucket = reinterpret_cast<const std::uint32_t*>(reinterpret_cast<const ElfW(Addr)*>(gnuHash + 4) + bloomWords);
  const std::uint32_t* chain = bucket + buckets;
  std::uint32_t last = 0;
  for (std::uint32_t b = 0; b < buckets; ++b) last = bucket[b] > last ? bucket[b] : last;
  if (last < firstHashed) return firstHashed;
  while ((chain[last - firstHashed] & 1) == 0) ++last;
  return last + 1;
}

SymbolTable symbolTableOf(const LoadedObject& object) {
  // The dynamic loader turns the section's addresses into loaded ones where
  // it may write to it; where it may not (the system's own object), they
  // stay as linked, relative to where the object was loaded.
  const auto loaded = [&](ElfW(Addr) linked) {
    return linked < object.base ? object.base + linked : static_cast<std::uintptr_t>(linked);
  };
  SymbolTable table;
  const ElfW(Word)* oldHash = nullptr;
  const std::uint32_t* gnuHash = nullptr;
  for (const ElfW(Dyn)* entry = object.dynamic; entry != nullptr && entry->d_tag != DT_NULL; ++entry) {
    const std::uintptr_t at = loaded(entry->d_un.d_ptr);
    if (entry->d_tag == DT_SYMTAB) table.symbols = reinterpret_cast<const ElfW(Sym)*>(at);
    if (entry->d_tag == DT_STRTAB) table.names = reinterpret_cast<const char*>(at);
    if (entry->d_tag == DT_HASH) oldHash = reinterpret_cast<const ElfW(Word)*>(at);
    if (entry->d_tag == DT_GNU_HASH) gnuHash = reinterpret_cast<const std::uint32_t*>(at);
  }
  if (table.symbols != nullptr && table.names != nullptr) table.count = symbolsIn(oldHash, gnuHash);
  return table;
}

// The name of the routine whose code holds the address: only a routine that
// the table says really spans it, not merely the nearest one below it.
const char* routineNameAt(const LoadedObject& object) {
  const SymbolTable table = symbolTableOf(object);
  const std::uintptr_t offset = object.address - object.base;
  for (std::size_t i = 0; i < table.count; ++i) {
    const ElfW(Sym)& symbol = table.symbols[i];
    if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_TYPE(symbol.st_info) != STT_FUNC) continue;
    if (offset >= symbol.st_value && offset - symbol.st_value < symbol.st_size) return table.names + symbol.st_name;
  }
  return nullptr;
}

}  // namespace

std::optional<StackWalk> walkStack(std::span<StackFrame> frames) {
  void* addresses[kMostStackFrames];
  const int found = backtrace(addresses, static_cast<int>(kMostStackFrames));
  if (found <= 1) return std::nullopt;
  StackWalk walk;
  // The first address is this function's own frame.
  for (int i = 1; i < found && walk.count < frames.size(); ++i) {
    StackFrame& frame = frames[walk.count++];
    frame.programCounter = reinterpret_cast<std::uintptr_t>(addresses[i]);
    // A return address may lie just past the end of its caller (after a
    // call that never returns); the call itself is one byte earlier.
    LoadedObject object;
    object.address = frame.programCounter - 1;
    if (dl_iterate_phdr(&findObject, &object) == 0) continue;
    // The program itself goes by no name among the loaded objects: its name
    // is the file the system started.
    const bool isProgram = object.path == nullptr || object.path[0] == '\0';
    frame.image = baseName(isProgram ? reinterpret_cast<const char*>(getauxval(AT_EXECFN)) : object.path);
    const char* name = routineNameAt(object);
    if (name == nullptr) continue;
    int status = 0;
    std::free(demangled[i]);
    demangled[i] = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    frame.routine = status == 0 && demangled[i] != nullptr ? demangled[i] : name;
  }
  return walk;
}

}  // namespace zeph::platform
