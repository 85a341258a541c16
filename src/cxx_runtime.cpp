// What the program brings of the C++ library's runtime itself.
//
// std::string_view's bounds-checked members (substr, copy) call this routine
// of the C++ library when a position lies past the end, which the program
// never passes. The library's own routine throws, and linking it brings in
// the whole of the exception machinery (the emergency pool allocated before
// main, the unwinder and the symbols it needs from the dynamic loader, the
// verbose terminate handler with its standard I/O and message catalogue),
// all of which the dynamic loader would bind at every start. The program
// throws nothing: a position past the end is a defect of the program, and it
// ends here as an exception nobody catches would, abnormally.
#include <cstdlib>
#include <string_view>

namespace std {

[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }

}  // namespace std
