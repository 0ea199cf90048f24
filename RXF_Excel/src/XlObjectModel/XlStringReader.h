// Reads one unicode string of a BIFF8 record from the workbook stream into an
// XlString, following CONTINUE records where the string is cut, and tells how
// many stream bytes it took. The parser visitor and the shared-string extractor
// each keep one.
#pragma once

#include <cstdint>

class SsrwOOStream;
class XlString;

class XlStringReader {
public:
    XlStringReader() = default;
    XlStringReader(const XlStringReader&) = delete;
    XlStringReader& operator=(const XlStringReader&) = delete;
    ~XlStringReader() { FreeBuffers(); }

    // Everything after the flags byte. recordEnd is the stream position just past
    // the payload of the record the stream stands in. Returns the bytes taken,
    // CONTINUE headers and continuation flags bytes included.
    uint32_t ReadBody(SsrwOOStream* stream, uint16_t charCount, uint8_t flags, uint32_t recordEnd, XlString* out);
    // The 16-bit character count and flags byte first: ReadBody's result plus 3.
    uint32_t Read(SsrwOOStream* stream, uint32_t recordEnd, XlString* out);
    // Reads over one string without keeping it; the stream ends up after it.
    uint32_t Skip(SsrwOOStream* stream, uint32_t recordEnd);
    void FreeBuffers();

    bool KeepCharacters() const { return m_keep; }
    void SetKeepCharacters(bool keep) { m_keep = keep; }

private:
    // Reads the next record header, which must be CONTINUE; returns its payload end.
    uint32_t NextContinue(SsrwOOStream* stream, XlString* out);

    uint8_t* m_pendingRun = nullptr;
    uint8_t* m_chars = nullptr;
    uint8_t* m_second = nullptr;
    bool m_keep = true;
};
