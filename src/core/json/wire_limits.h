// How much outside input the client accepts before reading it: every REST
// answer, socket message, cached file and downloaded image is checked against
// these before any record code sees it.
#pragma once

#include <cstddef>

namespace wire {

inline constexpr std::size_t kMaxRestBodyBytes = 16u * 1024 * 1024;
inline constexpr std::size_t kMaxSocketMessageBytes = 4u * 1024 * 1024;
inline constexpr std::size_t kMaxImageBytes = 5u * 1024 * 1024;
// Deeper JSON is refused: records, copies and destructors recurse per level.
inline constexpr int kMaxJsonDepth = 256;
// A list or object with more entries is refused unread: no account holds 50,000
// positions, orders or markets, and a message of a million tiny items would
// otherwise cost tens of times its size in records.
inline constexpr std::size_t kMaxContainerItems = 50'000;

}  // namespace wire
