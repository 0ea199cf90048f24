// Limits of regular-expression matching in the base library (ChRegex and the
// link detector over it): why each exists and what reaching it means.
#pragma once

#include <cstdint>

namespace ChRegexLimits {

// Backtracking steps one match attempt may take before it gives up. Patterns with
// nested repeats (a path of "/" runs inside a repeated group) backtrack
// exponentially on text that almost matches; this caps one attempt at a few
// milliseconds. Ordinary links need a few thousand steps; a link that has
// several hundred path separators and is followed by a character that ends no
// link still fits. Reaching it: that search finds no match.
constexpr uint32_t kMatchSteps = 1'000'000;

// Nesting of backtracking points (one per repeated-group iteration still open).
// Bounds the frame memory of one attempt together with kHeapKiB.
constexpr uint32_t kDepth = 20'000;

// Heap for backtracking frames of one attempt, in KiB.
constexpr uint32_t kHeapKiB = 32 * 1024;

// Attempts of one link kind that may reach the limits above in one scan of a
// text. Each such attempt finds no link and the scan goes on after it; past this
// many, the rest of the text yields no link of that kind. Bounds the worst scan
// of any text at a few dozen limit-bound attempts, whatever its length.
constexpr uint32_t kLinkScanLimitHits = 4;

}  // namespace ChRegexLimits
