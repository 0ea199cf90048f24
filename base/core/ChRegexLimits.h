// Limits of regular-expression matching in the base library (ChRegex and the
// link detector over it): why each exists and what reaching it means.
#pragma once

#include <cstdint>

namespace ChRegexLimits {

// Backtracking steps one match attempt may take before it gives up. Patterns with
// nested repeats (a path of "/" runs inside a repeated group) backtrack
// exponentially on text that almost matches; this caps one attempt at a few
// milliseconds. Text that makes a link, however long its path, takes a few
// thousand steps; what takes more is text that almost makes one (a path of a
// dozen or more "/" followed by a character that ends no link), which makes no
// link either way. Reaching it: that attempt finds no match.
constexpr uint32_t kMatchSteps = 1'000'000;

// Nesting of backtracking points: one per repeat of a group still open, so a
// link may hold this many path segments, listed addresses or characters of a
// mail subject. A frame of the link patterns is about 1.2 KB, so this also keeps
// one attempt's frames to about 6 MB, and reaching it costs about 15 ms.
constexpr uint32_t kDepth = 5'000;

// Heap for backtracking frames of one attempt, in KiB: above what kDepth frames
// of the largest link pattern take, so that the depth limit is met first.
constexpr uint32_t kHeapKiB = 16 * 1024;

// Attempts of one link kind that may reach the limits above in one scan of a
// text. Each such attempt finds no link and the scan goes on after it; past this
// many, the rest of the text yields no link of that kind. Bounds the worst scan
// of any text at a few dozen limit-bound attempts, whatever its length.
constexpr uint32_t kLinkScanLimitHits = 4;

}  // namespace ChRegexLimits
