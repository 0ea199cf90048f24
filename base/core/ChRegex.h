// Our thin wrapper over PCRE2 (8-bit, UTF-8): a compiled pattern shared by all
// threads, matched with bounded work so that no subject can make a match hang.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/core/ChRegexLimits.h"

struct pcre2_real_code_8;
struct pcre2_real_match_context_8;

// What one match call found.
enum class ChRegexResult {
    Match,
    NoMatch,
    LimitHit,  // the step, depth or heap limit ended the search: treat as no match
    Error,     // a bad subject or start offset, or the pattern did not compile
};

// Offsets of a match and its capture groups in the subject; npos for a group
// that took no part.
struct ChRegexMatch {
    static constexpr size_t npos = static_cast<size_t>(-1);
    struct Group {
        size_t begin = npos;
        size_t end = npos;
        bool Matched() const { return begin != npos; }
        size_t Length() const { return end - begin; }
    };
    std::vector<Group> groups;  // [0] is the whole match
};

class ChRegex {
public:
    enum Options : uint32_t {
        kUtf8 = 1u << 0,              // the pattern and the subjects are UTF-8
        kCaseless = 1u << 1,
        kAnchoredPattern = 1u << 2,   // every match starts at the start offset (fast path of kAnchored)
    };
    enum MatchFlags : uint32_t {
        kAnchored = 1u << 0,          // only a match starting at the start offset
        kSubjectIsValidUtf8 = 1u << 1,  // the caller made the subject: skip its check
    };
    struct Limits {
        uint32_t matchSteps = ChRegexLimits::kMatchSteps;
        uint32_t depth = ChRegexLimits::kDepth;
        uint32_t heapKiB = ChRegexLimits::kHeapKiB;
    };

    explicit ChRegex(std::string_view pattern, uint32_t options = kUtf8) : ChRegex(pattern, options, Limits{}) {}
    ChRegex(std::string_view pattern, uint32_t options, const Limits& limits);
    ~ChRegex();
    ChRegex(const ChRegex&) = delete;
    ChRegex& operator=(const ChRegex&) = delete;

    bool IsValid() const { return m_code != nullptr; }
    // PCRE2's message and the pattern offset of a compile failure.
    const std::string& CompileError() const { return m_error; }
    size_t CompileErrorOffset() const { return m_errorOffset; }
    uint32_t CaptureCount() const { return m_captureCount; }
    // Whether matches run as machine code (unanchored searches) or interpreted.
    bool IsCompiledToMachineCode() const { return m_jit; }

    // Searches subject from startOffset (a byte offset on a character boundary).
    // "^" matches at offset 0 of subject only. Safe to call from many threads at
    // once: each call keeps its own match state.
    ChRegexResult Match(std::string_view subject, size_t startOffset, ChRegexMatch& match, uint32_t flags = 0) const;

private:
    pcre2_real_code_8* m_code = nullptr;
    pcre2_real_match_context_8* m_context = nullptr;
    uint32_t m_captureCount = 0;
    bool m_jit = false;
    std::string m_error;
    size_t m_errorOffset = 0;
};
