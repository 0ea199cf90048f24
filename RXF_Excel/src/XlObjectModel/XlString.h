// The string value of the record model: characters with their encoding,
// formatting runs, the phonetic block as stored, and the shared-string index of
// a value that stands for an entry of the shared string table.
#pragma once

#include <cstdint>
#include <string>

#include "base/core/ChAutoPointable.h"
#include "base/core/ChVector.h"
#include "base/oc/OcText.h"

// Encodings of XlString texts.
namespace XlEncoding {
constexpr int32_t Default = 0;   // the model's default 8-bit code page
constexpr int32_t Utf16 = 1;
constexpr int32_t Compressed = 2;  // one byte a character: the low byte of its UTF-16 unit
}  // namespace XlEncoding

// A formatting run: from character firstChar on, the text uses font.
struct XlFormatRun {
    uint16_t firstChar = 0;
    uint16_t font = 0;
};

class XlString : public ChAutoPointable {
public:
    XlString() = default;
    explicit XlString(const OcText& text) { m_text = text; }
    XlString(const XlString& other) : ChAutoPointable() { *this = other; }
    XlString& operator=(const XlString& other);
    ~XlString() override;

    // The text takes the std::malloc block of size bytes holding count characters.
    void SetText(uint8_t* buffer, uint32_t size, uint32_t count, int32_t encoding);
    // Copies a NUL-terminated 8-bit text as one byte a character; null changes nothing.
    void SetAnsiText(const char* text);
    void SetSstIndex(int32_t index) { m_sstIndex = index; }
    int32_t SstIndex() const { return m_sstIndex; }
    // Takes a new[] block of phonetic bytes; the previous one is freed.
    void SetExtData(uint8_t* bytes, uint32_t size);
    const uint8_t* ExtData() const { return m_extData; }
    uint32_t ExtSize() const { return m_extSize; }

    void AddRun(uint16_t firstChar, uint16_t font);
    uint32_t RunCount() const { return m_runs.GetCount(); }
    // Index not below the count: CsException 1006.
    const XlFormatRun& Run(uint32_t i) const { return *m_runs.At(i); }
    void ClearRuns();

    const OcText& Text() const { return m_text; }
    OcText& Text() { return m_text; }
    uint32_t CharCount() const { return m_text.length; }
    int32_t Encoding() const { return m_text.codePage; }
    // Character i as a UTF-16 unit.
    uint16_t CharAt(uint32_t i) const { return static_cast<uint16_t>(m_text.UnitAt(i)); }
    std::u16string ToU16() const;

    // Bytes the value takes in the file's unicode string form.
    uint32_t ComputeLength() const;
    // Zero-fills the characters (buffer and count stay), drops phonetic data and
    // runs, and makes the value no shared-string reference.
    void Reset();
    // Empties the text as well.
    void Clear();

private:
    OcText m_text;
    ChVector<XlFormatRun*> m_runs{10};
    uint8_t* m_extData = nullptr;
    uint32_t m_extSize = 0;
    int32_t m_sstIndex = -1;
};
