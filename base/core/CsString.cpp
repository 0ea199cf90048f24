// The engines' UTF-16 string and the raw-array helpers it is built on. Growth is
// linear in steps of 64 units; the buffer is zero-filled when made, so every
// position between the count and the capacity reads as NUL until written.
#include "base/core/CsString.h"

#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "base/core/CsException.h"

namespace {
const char16_t kEmpty[1] = {0};

// Sizes past what a 32-bit count can describe are an allocation failure.
uint32_t CheckedSum(uint64_t a, uint64_t b) {
    uint64_t s = a + b;
    if (s > std::numeric_limits<uint32_t>::max() - 66u) throw std::bad_alloc();
    return static_cast<uint32_t>(s);
}
}  // namespace

size_t ChStrLen16(const char16_t* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

size_t ChStrLen16(const uint16_t* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

size_t ChWcsLen(const wchar_t* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

int ChStrCmp16(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        if (*a != *b) return *a < *b ? -1 : 1;
        if (*a == 0) return 0;
    }
}

char16_t* ChStrNCpy16(char16_t* dst, const char16_t* src, size_t n) {
    size_t i = 0;
    for (; i < n && src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

char16_t* ChStrCpy16(char16_t* dst, const char16_t* src) {
    size_t i = 0;
    for (; src[i]; ++i) dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

char16_t* ChStrNCpy8To16(char16_t* dst, const char* src, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        dst[i] = static_cast<unsigned char>(src[i]);
        if (src[i] == 0) break;
    }
    return dst;
}

wchar_t* ChUtf16ToWcs(wchar_t* dst, const char16_t* src) {
    size_t i = 0;
    for (; src[i]; ++i) dst[i] = static_cast<wchar_t>(src[i]);
    dst[i] = 0;
    return dst;
}

wchar_t* ChUtf16ToWcsN(wchar_t* dst, const char16_t* src, size_t n) {
    if (n == 0) {
        dst[0] = 0;
        return dst;
    }
    for (size_t i = 0; i < n; ++i) dst[i] = static_cast<wchar_t>(src[i]);
    return dst;
}

char16_t* ChWcsToUtf16N(char16_t* dst, const wchar_t* src, size_t n) {
    if (n == 0) {
        dst[0] = 0;
        return dst;
    }
    for (size_t i = 0; i < n; ++i) dst[i] = static_cast<char16_t>(static_cast<uint32_t>(src[i]) & 0xFFFFu);
    return dst;
}

char16_t* ChWcsToUtf16(char16_t* dst, const wchar_t* src) {
    size_t i = 0;
    for (; src[i]; ++i) dst[i] = static_cast<char16_t>(static_cast<uint32_t>(src[i]) & 0xFFFFu);
    dst[i] = 0;
    return dst;
}

CsString::CsString(const CsString& other) : CsString() { Append(other); }

CsString::CsString(CsString&& other) noexcept
    : m_pBuffer(other.m_pBuffer), m_ulCount(other.m_ulCount), m_ulSize(other.m_ulSize) {
    other.m_pBuffer = nullptr;
    other.m_ulCount = 0;
    other.m_ulSize = 0;
}

CsString::CsString(const char16_t* s) : CsString() { Append(s); }
CsString::CsString(const char* s) : CsString() { Append(s); }
CsString::CsString(const char16_t* s, uint32_t n) : CsString() { Append(s, n); }

CsString::~CsString() {
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_ulCount = 0;
    m_ulSize = 0;
}

CsString& CsString::operator=(const CsString& other) {
    if (this != &other) {
        Truncate(0);
        Append(other);
    }
    return *this;
}

CsString& CsString::operator=(CsString&& other) noexcept {
    if (this != &other) {
        delete[] m_pBuffer;
        m_pBuffer = other.m_pBuffer;
        m_ulCount = other.m_ulCount;
        m_ulSize = other.m_ulSize;
        other.m_pBuffer = nullptr;
        other.m_ulCount = 0;
        other.m_ulSize = 0;
    }
    return *this;
}

CsString& CsString::operator=(const char* s) {
    Truncate(0);
    Append(s);
    return *this;
}

CsString& CsString::operator=(const char16_t* s) {
    if (m_pBuffer && s >= m_pBuffer && s < m_pBuffer + m_ulSize) {
        CsString copy(s);
        return *this = std::move(copy);
    }
    Truncate(0);
    Append(s);
    return *this;
}

CsString* CsString::Clone() const { return new CsString(*this); }

void CsString::Reserve(uint32_t n) {
    if (static_cast<uint64_t>(n) + 1 < m_ulSize) return;
    uint32_t size = CheckedSum(n, 65) & ~63u;
    char16_t* buffer = new char16_t[size]();
    // All count units move, NULs inside the text included (descriptions and
    // fixed-size fields filled through the buffer hold them); the rest stays 0.
    if (m_ulCount != 0) std::memcpy(buffer, m_pBuffer, sizeof(char16_t) * m_ulCount);
    delete[] m_pBuffer;
    m_pBuffer = buffer;
    m_ulSize = size;
}

void CsString::SetLength(uint32_t n) {
    Reserve(n);
    m_ulCount = n;
    m_pBuffer[n] = 0;
}

void CsString::Truncate(uint32_t n) {
    if (n > m_ulCount) return;
    Reserve(n + 1);
    m_ulCount = n;
    m_pBuffer[n] = 0;
}

void CsString::Empty() {
    if (m_pBuffer) std::memset(m_pBuffer, 0, sizeof(char16_t) * m_ulSize);
    m_ulCount = 0;
}

template <class Src, class Conv>
void CsString::AppendConverted(const Src* src, uint32_t n, Conv conv) {
    if (!src) return;
    uint32_t newCount = CheckedSum(m_ulCount, n);
    Reserve(newCount);
    char16_t* dst = m_pBuffer + m_ulCount;
    uint32_t i = 0;
    for (; i < n && src[i] != 0; ++i) dst[i] = conv(src[i]);
    // Units after an embedded NUL are not carried over; the rest of the asked
    // range reads as NUL rather than whatever an earlier, longer text left there.
    for (; i < n; ++i) dst[i] = 0;
    m_ulCount = newCount;
    m_pBuffer[m_ulCount] = 0;
}

void CsString::Append(char16_t unit) {
    Reserve(CheckedSum(m_ulCount, 1));
    m_pBuffer[m_ulCount++] = unit;
    m_pBuffer[m_ulCount] = 0;
}

void CsString::Append(const char16_t* units, uint32_t n) {
    if (units && m_pBuffer && units >= m_pBuffer && units < m_pBuffer + m_ulSize) {
        // Our own units: the buffer may move while growing.
        CsString copy(units, n);
        Append(copy);
        return;
    }
    AppendConverted(units, n, [](char16_t u) { return u; });
}

void CsString::Append(const uint16_t* units, uint32_t n) {
    AppendConverted(units, n, [](uint16_t u) { return static_cast<char16_t>(u); });
}

void CsString::Append(const char16_t* s) {
    if (s) Append(s, static_cast<uint32_t>(ChStrLen16(s)));
}

void CsString::Append(const uint16_t* s) {
    if (s) Append(s, static_cast<uint32_t>(ChStrLen16(s)));
}

void CsString::Append(const CsString& other) {
    if (&other == this) {
        CsString copy(other);
        Append(copy);
        return;
    }
    if (other.m_ulCount == 0) {
        // Still leaves a buffer, as appending an empty array does.
        Reserve(m_ulCount);
        return;
    }
    Append(other.m_pBuffer, other.m_ulCount);
}

void CsString::Append(const char* bytes, uint32_t n) {
    AppendConverted(bytes, n, [](char b) { return static_cast<char16_t>(static_cast<unsigned char>(b)); });
}

void CsString::Append(const unsigned char* bytes, uint32_t n) {
    AppendConverted(bytes, n, [](unsigned char b) { return static_cast<char16_t>(b); });
}

void CsString::Append(const char* s) {
    if (s) Append(s, static_cast<uint32_t>(std::strlen(s)));
}

void CsString::Append(const wchar_t* values, uint32_t n) {
    AppendConverted(values, n,
                    [](wchar_t v) { return static_cast<char16_t>(static_cast<uint32_t>(v) & 0xFFFFu); });
}

void CsString::Append(const wchar_t* s) {
    if (s) Append(s, static_cast<uint32_t>(ChWcsLen(s)));
}

void CsString::Replace(int32_t first, int32_t last, const CsString& other) {
    if (first < 0 || static_cast<int64_t>(first) > static_cast<int64_t>(last) + 1 ||
        static_cast<int64_t>(last) >= static_cast<int64_t>(m_ulCount))
        throw CsException(CsError::IndexOutOfRange);
    if (&other == this) {
        CsString copy(other);
        Replace(first, last, copy);
        return;
    }
    uint32_t k = other.m_ulCount;
    uint32_t removed = static_cast<uint32_t>(last - first + 1);
    uint32_t newCount = CheckedSum(m_ulCount - removed, k);
    Reserve(newCount);
    // Tail from last + 1 up to and including the NUL at count.
    uint32_t tail = m_ulCount - static_cast<uint32_t>(last + 1) + 1;
    std::memmove(m_pBuffer + first + k, m_pBuffer + last + 1, sizeof(char16_t) * tail);
    if (k) std::memcpy(m_pBuffer + first, other.m_pBuffer, sizeof(char16_t) * k);
    m_ulCount = newCount;
}

int32_t CsString::Find(char16_t unit, uint32_t start) const {
    for (uint32_t i = start; i < m_ulCount; ++i)
        if (m_pBuffer[i] == unit) return static_cast<int32_t>(i);
    return -1;
}

int32_t CsString::Find(char16_t unit, uint32_t first, uint32_t last) const {
    if (m_ulCount == 0) return -1;
    uint32_t end = last < m_ulCount - 1 ? last : m_ulCount - 1;
    for (uint32_t i = first; i <= end; ++i)
        if (m_pBuffer[i] == unit) return static_cast<int32_t>(i);
    return -1;
}

int32_t CsString::FindOneOf(const CsString& set, uint32_t first, uint32_t last) const {
    if (m_ulCount == 0 || set.m_ulCount == 0) return -1;
    uint32_t end = last < m_ulCount - 1 ? last : m_ulCount - 1;
    for (uint32_t i = first; i <= end; ++i)
        for (uint32_t j = 0; j < set.m_ulCount; ++j)
            if (m_pBuffer[i] == set.m_pBuffer[j]) return static_cast<int32_t>(i);
    return -1;
}

bool CsString::operator==(const CsString& other) const {
    if (m_ulCount != other.m_ulCount) return false;
    return m_ulCount == 0 || std::memcmp(m_pBuffer, other.m_pBuffer, sizeof(char16_t) * m_ulCount) == 0;
}

bool CsString::operator==(const char16_t* s) const {
    if (!s) s = kEmpty;
    const char16_t* mine = GetString();
    for (uint32_t i = 0; i < m_ulCount; ++i)
        if (s[i] != mine[i] || s[i] == 0) return false;
    return s[m_ulCount] == 0;
}

bool CsString::Equals(const char* s) const {
    if (!s) s = "";
    const char16_t* mine = GetString();
    for (uint32_t i = 0; i < m_ulCount; ++i)
        if (s[i] == 0 || static_cast<unsigned char>(s[i]) != mine[i]) return false;
    return s[m_ulCount] == 0;
}

const char16_t* CsString::GetString() const { return m_pBuffer ? m_pBuffer : kEmpty; }

char16_t CsString::At(uint32_t i) const {
    if (i >= m_ulCount) throw CsException(CsError::IndexOutOfRange);
    return m_pBuffer[i];
}
