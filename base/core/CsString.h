// The binary-format engines' UTF-16 string: a growable, always NUL-terminated
// array of 16-bit units with an explicit count, plus the free functions over raw
// NUL-terminated UTF-16 and 32-bit wide arrays. Separate from lmstring (the
// standard-library string); both hold the same units, copied one for one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/core/ChAutoPointable.h"

static_assert(sizeof(wchar_t) == 4, "wide arrays are 32-bit values");

// Free functions over raw arrays: none allocates, none checks bounds; the caller
// provides the room.
size_t ChStrLen16(const char16_t* s);
size_t ChStrLen16(const uint16_t* s);
size_t ChWcsLen(const wchar_t* s);
int ChStrCmp16(const char16_t* a, const char16_t* b);
char16_t* ChStrNCpy16(char16_t* dst, const char16_t* src, size_t n);
char16_t* ChStrCpy16(char16_t* dst, const char16_t* src);
char16_t* ChStrNCpy8To16(char16_t* dst, const char* src, size_t n);
wchar_t* ChUtf16ToWcs(wchar_t* dst, const char16_t* src);
wchar_t* ChUtf16ToWcsN(wchar_t* dst, const char16_t* src, size_t n);
char16_t* ChWcsToUtf16N(char16_t* dst, const wchar_t* src, size_t n);
char16_t* ChWcsToUtf16(char16_t* dst, const wchar_t* src);

class CsString : public ChAutoPointable {
public:
    CsString() : m_pBuffer(nullptr), m_ulCount(0), m_ulSize(0) {}
    CsString(const CsString& other);
    CsString(CsString&& other) noexcept;
    explicit CsString(const char16_t* s);
    explicit CsString(const char* s);
    CsString(const char16_t* s, uint32_t n);
    ~CsString() override;

    CsString& operator=(const CsString& other);
    CsString& operator=(CsString&& other) noexcept;
    CsString& operator=(const char* s);
    CsString& operator=(const char16_t* s);

    // A new heap copy owned by the caller.
    CsString* Clone() const;

    // Room for n units and the NUL; capacity grows to the smallest multiple of
    // 64 above n + 1 and never shrinks.
    void Reserve(uint32_t n);
    // Count n and a NUL at n; units below n keep their values.
    void SetLength(uint32_t n);
    // Cuts the string to n units; a longer n changes nothing.
    void Truncate(uint32_t n);
    // Count 0 with the whole buffer zeroed.
    void Empty();

    void Append(char16_t unit);
    // n units; a NUL among them ends the copy, but the count still grows by n and
    // the positions after the NUL read as NUL. A null array appends nothing.
    void Append(const char16_t* units, uint32_t n);
    void Append(const uint16_t* units, uint32_t n);
    void Append(const char16_t* s);
    void Append(const uint16_t* s);
    void Append(const CsString& other);
    // Each byte 0-255 becomes one unit.
    void Append(const char* bytes, uint32_t n);
    void Append(const unsigned char* bytes, uint32_t n);
    void Append(const char* s);
    // Each value keeps its low 16 bits.
    void Append(const wchar_t* values, uint32_t n);
    void Append(const wchar_t* s);

    // Replaces units first to last inclusive by other's units; first = last + 1
    // inserts before first. Needs 0 <= first <= last + 1 and last < count, else
    // CsException 1006 and no change.
    void Replace(int32_t first, int32_t last, const CsString& other);

    // Positions found, or -1.
    int32_t Find(char16_t unit, uint32_t start = 0) const;
    int32_t Find(char16_t unit, uint32_t first, uint32_t last) const;
    int32_t FindOneOf(const CsString& set, uint32_t first, uint32_t last) const;

    bool operator==(const CsString& other) const;
    bool operator==(const char16_t* s) const;
    // Each byte, taken as a value 0-255, against the unit at its position.
    bool Equals(const char* s) const;

    uint32_t GetLength() const { return m_ulCount; }
    uint32_t GetCount() const { return m_ulCount; }
    uint32_t GetCapacity() const { return m_ulSize; }
    bool IsEmpty() const { return m_ulCount == 0; }
    // The buffer, null while none has been reserved.
    const char16_t* GetBuffer() const { return m_pBuffer; }
    char16_t* GetBuffer() { return m_pBuffer; }
    // The units, never null: a string without a buffer gives an empty array.
    const char16_t* GetString() const;
    // Unit i, or CsException 1006 when i is not below the count.
    char16_t At(uint32_t i) const;

private:
    template <class Src, class Conv>
    void AppendConverted(const Src* src, uint32_t n, Conv conv);

    char16_t* m_pBuffer;
    uint32_t m_ulCount;
    uint32_t m_ulSize;
};
