// The string value's ownership rules: the text buffer through OcText, the runs
// and the phonetic block owned here.
#include "RXF_Excel/src/XlObjectModel/XlString.h"

#include <cstdlib>
#include <cstring>

#include "base/core/CsException.h"

XlString::~XlString() {
    ClearRuns();
    delete[] m_extData;
}

XlString& XlString::operator=(const XlString& other) {
    if (this == &other) return *this;
    Reset();
    m_text = other.m_text;
    if (other.m_extSize && other.m_extData) {
        uint8_t* copy = new uint8_t[other.m_extSize];
        std::memcpy(copy, other.m_extData, other.m_extSize);
        SetExtData(copy, other.m_extSize);
    }
    m_sstIndex = other.m_sstIndex;
    for (const XlFormatRun* run : other.m_runs) AddRun(run->firstChar, run->font);
    return *this;
}

void XlString::SetText(uint8_t* buffer, uint32_t size, uint32_t count, int32_t encoding) {
    m_text.AdoptBuffer(buffer, size);
    m_text.length = count;
    m_text.codePage = encoding;
}

void XlString::SetAnsiText(const char* text) {
    if (!text) return;
    const size_t n = std::strlen(text);
    if (n >= UINT32_MAX) throw CsException(CsError::OutOfRange);
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(n + 1));
    if (!copy) throw CsException(CsError::OutOfRange);
    std::memcpy(copy, text, n + 1);
    SetText(copy, uint32_t(n + 1), uint32_t(n), XlEncoding::Compressed);
}

void XlString::SetExtData(uint8_t* bytes, uint32_t size) {
    if (bytes != m_extData) delete[] m_extData;
    m_extData = bytes;
    m_extSize = bytes ? size : 0;
}

void XlString::AddRun(uint16_t firstChar, uint16_t font) {
    XlFormatRun* run = new XlFormatRun{firstChar, font};
    try {
        m_runs.Append(run);
    } catch (...) {
        delete run;
        throw;
    }
}

void XlString::ClearRuns() {
    for (XlFormatRun* run : m_runs) delete run;
    m_runs.RemoveAll();
}

std::u16string XlString::ToU16() const {
    std::u16string out;
    out.reserve(m_text.length);
    for (uint32_t i = 0; i < m_text.length; ++i) out.push_back(CharAt(i));
    return out;
}

uint32_t XlString::ComputeLength() const {
    const uint32_t unit = OcIsByteCodePage(m_text.codePage) ? 1u : 2u;
    return m_extSize + 4 * m_runs.GetCount() + m_text.length * unit + 3;
}

void XlString::Reset() {
    m_text.ZeroFill();
    SetExtData(nullptr, 0);
    ClearRuns();
    m_sstIndex = -1;
}

void XlString::Clear() {
    Reset();
    m_text.Clear();
}
