// PCRE2 behind ChRegex: compile once, match with a context that carries the
// step, depth and heap limits, and map PCRE2's results onto ChRegexResult.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "base/core/ChRegex.h"

#include <pcre2.h>

#include <memory>

ChRegex::ChRegex(std::string_view pattern, uint32_t options, const Limits& limits) {
    uint32_t pcreOptions = 0;
    if (options & kUtf8) pcreOptions |= PCRE2_UTF;
    if (options & kCaseless) pcreOptions |= PCRE2_CASELESS;
    if (options & kAnchoredPattern) pcreOptions |= PCRE2_ANCHORED;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), pcreOptions, &errorCode,
                           &errorOffset, nullptr);
    if (!m_code) {
        PCRE2_UCHAR message[256];
        int n = pcre2_get_error_message(errorCode, message, sizeof message);
        m_error.assign(reinterpret_cast<const char*>(message), n > 0 ? static_cast<size_t>(n) : 0);
        m_errorOffset = errorOffset;
        return;
    }
    pcre2_pattern_info(m_code, PCRE2_INFO_CAPTURECOUNT, &m_captureCount);
    // Machine code where the platform has it; without it the interpreter serves.
    m_jit = pcre2_jit_compile(m_code, PCRE2_JIT_COMPLETE) == 0;
    m_context = pcre2_match_context_create(nullptr);
    if (!m_context) {
        pcre2_code_free(m_code);
        m_code = nullptr;
        m_error = "no memory for the match context";
        return;
    }
    pcre2_set_match_limit(m_context, limits.matchSteps);
    pcre2_set_depth_limit(m_context, limits.depth);
    pcre2_set_heap_limit(m_context, limits.heapKiB);
}

ChRegex::~ChRegex() {
    pcre2_match_context_free(m_context);
    pcre2_code_free(m_code);
}

ChRegexResult ChRegex::Match(std::string_view subject, size_t startOffset, ChRegexMatch& match,
                             uint32_t flags) const {
    match.groups.clear();
    if (!m_code || startOffset > subject.size()) return ChRegexResult::Error;
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(m_code, nullptr), &pcre2_match_data_free);
    if (!data) return ChRegexResult::LimitHit;
    uint32_t options = 0;
    if (flags & kAnchored) options |= PCRE2_ANCHORED;
    if (flags & kSubjectIsValidUtf8) options |= PCRE2_NO_UTF_CHECK;
    // A null pointer with length 0 is a valid empty subject for PCRE2 only from
    // 10.43 on; give it a real address.
    const char* base = subject.data() ? subject.data() : "";
    int rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(base), subject.size(), startOffset, options,
                         data.get(), m_context);
    // Compiled code runs on a small fixed stack; what outgrows it runs again in
    // the interpreter, whose frames are bounded by the depth and heap limits.
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
        rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(base), subject.size(), startOffset,
                         options | PCRE2_NO_JIT, data.get(), m_context);
    if (rc == PCRE2_ERROR_NOMATCH || rc == PCRE2_ERROR_PARTIAL) return ChRegexResult::NoMatch;
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
        rc == PCRE2_ERROR_NOMEMORY)
        return ChRegexResult::LimitHit;
    if (rc < 0) return ChRegexResult::Error;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    uint32_t pairs = pcre2_get_ovector_count(data.get());
    match.groups.resize(m_captureCount + 1);
    for (uint32_t i = 0; i < pairs && i <= m_captureCount; ++i) {
        if (ovector[2 * i] == PCRE2_UNSET) continue;
        match.groups[i].begin = ovector[2 * i];
        match.groups[i].end = ovector[2 * i + 1];
    }
    return ChRegexResult::Match;
}
