// Where the next line feed stands among the bytes read from the source.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zeph::formats {

// The first line feed among the `count` bytes at `bytes`, or nullptr when
// they hold none.
//
// A line of a source is most often 67 or 68 bytes with its line end. Where
// the machine compares sixteen bytes at once (SSE2, which every x86-64 has),
// the first 80 bytes are compared in five such steps whose matches are
// joined, so that nothing branches on where among them the feed stands. The
// C library's search branches on its own alignment and on the feed's place,
// which change from line to line with the lengths of the lines before.
// Past the first 80 bytes, and on other machines, the C library searches.
inline const char* findLineFeed(const char* bytes, std::size_t count) {
#if defined(__SSE2__)
  constexpr std::size_t kStepBytes = 16;
  constexpr std::size_t kFirstSteps = 4;  // their 64 matches fill one word
  constexpr std::size_t kSearched = (kFirstSteps + 1) * kStepBytes;
  if (count >= kSearched) {
    const __m128i feeds = _mm_set1_epi8('\n');
    const auto matches = [&](std::size_t step) {
      const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + step * kStepBytes));
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, feeds))));
    };
    const std::uint64_t first = matches(0) | matches(1) << 16 | matches(2) << 32 | matches(3) << 48;
    const std::uint64_t last = matches(kFirstSteps);
    if (first != 0) return bytes + std::countr_zero(first);
    if (last != 0) return bytes + kFirstSteps * kStepBytes + std::countr_zero(last);
    bytes += kSearched;
    count -= kSearched;
  }
#endif
  return static_cast<const char*>(std::memchr(bytes, '\n', count));
}

// Whether the line that starts at `bytes` is known to be `length` bytes long
// before its line feed: none among its bytes, one right after them. Only
// told for the lengths of most source lines, 64 to 80 bytes, where the
// machine compares sixteen bytes at once; false for any other length, and
// for a line that is not that long, which is then for findLineFeed. The
// caller holds at least `length` + 1 bytes.
//
// A line list's lines are most often all of one length, so the previous
// line's is worth trying first: five steps of sixteen bytes joined into one
// answer and one byte compared, where findLineFeed also has to find the
// feed's place among the matches.
inline bool lineFeedAfter(const char* bytes, std::size_t length) {
#if defined(__SSE2__)
  constexpr std::size_t kStepBytes = 16;
  constexpr std::size_t kShortest = 4 * kStepBytes;
  constexpr std::size_t kLongest = 5 * kStepBytes;
  if (length < kShortest || length > kLongest || bytes[length] != '\n') return false;
  const __m128i feeds = _mm_set1_epi8('\n');
  const auto feedsIn = [&](std::size_t at) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)), feeds);
  };
  // The last step ends where the line does, overlapping the fourth.
  const __m128i any = _mm_or_si128(_mm_or_si128(feedsIn(0), feedsIn(kStepBytes)),
                                   _mm_or_si128(_mm_or_si128(feedsIn(2 * kStepBytes), feedsIn(3 * kStepBytes)),
                                                feedsIn(length - kStepBytes)));
  return _mm_movemask_epi8(any) == 0;
#else
  // The C library's search is this machine's quick way: no guess to try.
  static_cast<void>(bytes);
  static_cast<void>(length);
  return false;
#endif
}

}  // namespace zeph::formats
