// Record headers, payload frames and the payload reads of the workbook globals
// records. Every size taken from the file is checked against the bytes the
// record or the stream still holds before anything is allocated.
#include "sheet/xls/XlParserVisitor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlFormatting.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "RXF_Excel/src/XlObjectModel/XlSubstream.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookGlobals.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"

namespace {
constexpr uint8_t kHighByte = 0x01;

std::unique_ptr<XlString> TakeString(XlString*& slot) {
    std::unique_ptr<XlString> s(slot);
    slot = nullptr;
    return s;
}
}  // namespace

XlParserVisitor::XlParserVisitor(SsrwOOStream* stream) : m_stream(stream) {
    if (!m_stream) throw CsException(CsError::MissingObject);
}

XlParserVisitor::~XlParserVisitor() { ClearScratch(); }

void XlParserVisitor::ClearScratch() {
    delete[] m_bytes;
    m_bytes = nullptr;
    delete m_string;
    m_string = nullptr;
    m_strings.FreeBuffers();
}

SsrwOOStream* XlParserVisitor::SetStream(SsrwOOStream* stream) {
    SsrwOOStream* previous = m_stream;
    m_stream = stream;
    return previous;
}

// --- header layer -------------------------------------------------------------

void XlParserVisitor::ReadHeader(XlHeader& header, uint8_t version) {
    m_headerPosition = m_stream->Tell();
    uint16_t number = uint16_t(m_stream->ReadInt16());
    uint16_t length = m_stream->ReadUInt16();
    m_headerSize = 4;
    m_recordEnd = int64_t(m_stream->Tell()) + length;
    m_wrapped = number == kFrtWrapper;
    if (m_wrapped && length >= 8) {
        Skip(4);
        number = m_stream->ReadUInt16();
        length = m_stream->ReadUInt16();
        m_headerSize = 12;
    } else {
        m_wrapped = false;
    }
    header.recordNumber = number;
    header.length = number == 0 ? 0 : length;
    header.version = version;
}

void XlParserVisitor::SkipRecordAndReadHeader(XlHeader& header, uint8_t version) {
    if (m_recordEnd >= 0) m_stream->Seek(int32_t(m_recordEnd), 0);
    ReadHeader(header, version);
}

void XlParserVisitor::PeekHeader(XlHeader& header, uint8_t version) {
    ReadHeader(header, version);
    m_stream->Seek(-int32_t(m_headerSize), 1);
}

void XlParserVisitor::SkipHeader() { m_stream->Seek(int32_t(m_headerSize), 1); }

void XlParserVisitor::SkipToNextKind(XlHeader& header) {
    const uint16_t kind = header.recordNumber;
    const uint8_t version = header.version;
    XlHeader next;
    do {
        ReadHeader(next, version);
        m_stream->Seek(int32_t(m_recordEnd), 0);
    } while (next.recordNumber == kind);
    m_stream->Seek(int32_t(m_headerPosition), 0);
    header = next;
}

// --- frame --------------------------------------------------------------------

void XlParserVisitor::BeginRecord() {
    m_payloadStart = m_stream->Tell();
    m_stream->SetDecryptionRange(uint32_t(m_payloadStart), uint32_t(std::max<int64_t>(m_recordEnd, 0)), 0);
}

void XlParserVisitor::EndRecord(XlRecord& record) {
    if (m_wrapped) m_stream->Seek(int32_t(m_recordEnd), 0);
    else if (m_payloadStart >= 0) m_stream->Seek(int32_t(m_payloadStart + record.Length()), 0);
    ClearScratch();
    m_payloadStart = -1;
}

uint32_t XlParserVisitor::Left() const {
    const int64_t pos = m_stream->Tell();
    return m_recordEnd > pos ? uint32_t(m_recordEnd - pos) : 0;
}

void XlParserVisitor::Skip(uint32_t n) {
    if (n == 0) return;
    if (n > m_stream->Remaining()) throw CsException(XlError::EndOfStream);
    m_stream->Seek(int32_t(n), 1);
}

void XlParserVisitor::ReadBytes(uint8_t* into, uint32_t n) {
    if (n == 0) return;
    uint32_t got = n;
    m_stream->Read(into, got);
    if (got != n) throw CsException(XlError::EndOfStream);
}

bool XlParserVisitor::EnterContinue() {
    m_stream->Seek(int32_t(std::max<int64_t>(m_recordEnd, m_stream->Tell())), 0);
    if (m_stream->Remaining() < 4) return false;
    m_stream->SetDecryptionRange(0, 0, 0);
    const uint32_t header = m_stream->Tell();
    const uint16_t number = m_stream->ReadUInt16();
    const uint16_t length = m_stream->ReadUInt16();
    if (number != kXlContinueRecord) {
        m_stream->Seek(int32_t(header), 0);
        return false;
    }
    m_recordEnd = int64_t(header) + 4 + length;
    m_stream->SetDecryptionRange(header + 4, uint32_t(m_recordEnd), 0);
    return true;
}

uint32_t XlParserVisitor::CollectContinued(uint32_t length, int32_t extra, uint8_t*& data, uint32_t& size) {
    data = nullptr;
    size = 0;
    const uint32_t start = m_stream->Tell();
    if (length > m_stream->Remaining()) throw CsException(XlError::EndOfStream);
    uint64_t total = length;
    uint32_t pos = start + length;
    m_stream->Seek(int32_t(pos), 0);
    while (m_stream->Remaining() >= 4) {
        const uint16_t number = m_stream->ReadUInt16();
        const uint16_t more = m_stream->ReadUInt16();
        if (number != kXlContinueRecord && !(extra >= 0 && number == uint16_t(extra))) break;
        if (more > m_stream->Remaining()) throw CsException(XlError::EndOfStream);
        total += more;
        pos += 4 + more;
        m_stream->Seek(int32_t(pos), 0);
    }
    delete[] m_bytes;
    m_bytes = new uint8_t[total ? total : 1];
    m_stream->Seek(int32_t(start), 0);
    ReadBytes(m_bytes, length);
    uint32_t filled = length;
    while (m_stream->Tell() < pos) {
        m_stream->ReadUInt16();
        const uint16_t more = m_stream->ReadUInt16();
        ReadBytes(m_bytes + filled, more);
        filled += more;
    }
    m_stream->Seek(int32_t(pos), 0);
    data = m_bytes;
    size = uint32_t(total);
    m_bytes = nullptr;
    return pos;
}

// --- strings ------------------------------------------------------------------

XlString* XlParserVisitor::ReadUnicodeString() {
    delete m_string;
    m_string = new XlString();
    m_strings.Read(m_stream, uint32_t(std::max<int64_t>(m_recordEnd, 0)), m_string);
    return TakeString(m_string).release();
}

XlString* XlParserVisitor::ReadShortUnicodeString() {
    const uint8_t count = m_stream->ReadUInt8();
    return ReadUnicodeStringNoCch(count);
}

XlString* XlParserVisitor::ReadUnicodeStringNoCch(uint16_t count) {
    const uint8_t flags = m_stream->ReadUInt8();
    delete m_string;
    m_string = new XlString();
    m_strings.ReadBody(m_stream, count, flags, uint32_t(std::max<int64_t>(m_recordEnd, 0)), m_string);
    return TakeString(m_string).release();
}

XlString* XlParserVisitor::ReadCodePageText(uint32_t count) {
    count = std::min(count, Left());
    uint8_t* bytes = static_cast<uint8_t*>(std::calloc(size_t(count) + 1, 1));
    if (!bytes) throw CsException(CsError::OutOfRange);
    delete m_string;
    m_string = new XlString();
    m_string->SetText(bytes, count + 1, count, XlEncoding::Compressed);
    ReadBytes(bytes, count);
    return TakeString(m_string).release();
}

// --- records that open and close substreams -----------------------------------

void XlParserVisitor::Visit(XlBof& object) {
    const uint8_t version = object.DetectVersion();
    BeginRecord();
    object.biffVersion = 0;
    object.substreamType = 0;
    object.build = 0;
    object.year = 0;
    object.flags = 0;
    object.lowestVersion = 0;
    object.biffVersion = m_stream->ReadUInt16();
    object.substreamType = m_stream->ReadUInt16();
    if (version != XlVersion::Biff2) object.build = m_stream->ReadUInt16();
    if (version == XlVersion::Biff5 || version == XlVersion::Biff8) object.year = m_stream->ReadUInt16();
    if (version == XlVersion::Biff8) {
        object.flags = m_stream->ReadUInt32();
        object.lowestVersion = m_stream->ReadUInt32();
    }
    EndRecord(object);
}

void XlParserVisitor::Visit(XlEof& object) {
    BeginRecord();
    EndRecord(object);
}

void XlParserVisitor::Visit(XlCodePage& object) {
    BeginRecord();
    object.SetCodePage(m_stream->ReadUInt16());
    EndRecord(object);
}

void XlParserVisitor::Visit(Xl1904& object) {
    BeginRecord();
    object.SetUses1904(m_stream->ReadUInt8() == 1);
    EndRecord(object);
}

void XlParserVisitor::Visit(XlCountry& object) {
    BeginRecord();
    object.SetDefaultCountry(m_stream->ReadUInt16());
    object.SetSystemCountry(m_stream->ReadUInt16());
    EndRecord(object);
}

void XlParserVisitor::Visit(XlContinue& object) {
    BeginRecord();
    const uint32_t n = std::min<uint32_t>(uint32_t(std::max(object.Length(), 0)), Left());
    delete[] m_bytes;
    m_bytes = new uint8_t[n ? n : 1];
    ReadBytes(m_bytes, n);
    object.SetOwnedData(m_bytes, n);
    m_bytes = nullptr;
    EndRecord(object);
}

void XlParserVisitor::Visit(XlGenericRecord& object) {
    BeginRecord();
    if (!m_skipGeneric) {
        const uint32_t n = std::min<uint32_t>(uint32_t(std::max(object.Length(), 0)), Left());
        delete[] m_bytes;
        m_bytes = new uint8_t[n ? n : 1];
        ReadBytes(m_bytes, n);
        object.SetData(m_bytes, n);
        m_bytes = nullptr;
    }
    EndRecord(object);
}

// --- the sheet directory --------------------------------------------------------

void XlParserVisitor::Visit(XlBoundSheet& object) {
    BeginRecord();
    const uint8_t version = object.Version();
    object.streamPosition = 0;
    object.visibility = 0;
    object.sheetType = 0;
    if (version >= 5) {
        // The position is stored in the clear, the rest of the payload is not.
        m_stream->SetDecryptionRange(0, 0, 0);
        object.streamPosition = m_stream->ReadInt32();
        m_stream->SetDecryptionRange(uint32_t(m_headerPosition), uint32_t(m_recordEnd), 4);
        object.visibility = m_stream->ReadUInt8() & 0x03;
        object.sheetType = m_stream->ReadUInt8();
    }
    const uint8_t count = m_stream->ReadUInt8();
    if (version == XlVersion::Biff8) {
        if (Left() > 0) {
            const uint8_t flags = m_stream->ReadUInt8();
            if (Left() > 0) {
                if (flags & kHighByte) {
                    const uint16_t fits = uint16_t(std::min<uint32_t>(count, Left() / 2));
                    delete m_string;
                    m_string = new XlString();
                    m_strings.ReadBody(m_stream, fits, flags, uint32_t(m_recordEnd), m_string);
                    object.SetName(TakeString(m_string).release());
                } else {
                    // All remaining bytes are read; the name is the first count of them.
                    std::unique_ptr<XlString> name(ReadCodePageText(Left()));
                    name->Text().length = std::min<uint32_t>(count, name->CharCount());
                    object.SetName(name.release());
                }
            }
        }
    } else if (version == XlVersion::Biff5) {
        if (Left() > 0) object.SetName(ReadCodePageText(Left()));
    } else {
        throw CsException(XlError::UnsupportedVersion);
    }
    EndRecord(object);
}

// --- fonts, number formats, cell formats, styles, palette -----------------------

void XlParserVisitor::Visit(XlFont& object) {
    BeginRecord();
    const uint8_t version = object.Version();
    object.height = m_stream->ReadInt16();
    const uint16_t options = m_stream->ReadUInt16();
    object.oldBold = options & 0x01;
    object.italic = (options >> 1) & 1;
    object.oldUnderline = (options >> 2) & 1;
    object.strikeOut = (options >> 3) & 1;
    object.outline = (options >> 4) & 1;
    object.shadow = (options >> 5) & 1;
    object.colorIndex = version == XlVersion::Biff2 ? 0xFFFF : m_stream->ReadUInt16();
    if (version >= XlVersion::Biff5) {
        object.weight = m_stream->ReadUInt16();
        object.escapement = m_stream->ReadUInt16();
        const uint8_t uls = m_stream->ReadUInt8();
        object.underline = uls == 0x23 ? 1 : uls;
        object.family = m_stream->ReadUInt8();
        object.charSet = m_stream->ReadUInt8();
        m_stream->ReadUInt8();
    } else {
        object.weight = 400;
        object.escapement = 0;
        object.underline = 0;
        object.family = 0;
        object.charSet = 0;
    }
    if (Left() > 0) {
        const uint8_t count = m_stream->ReadUInt8();
        if (version == XlVersion::Biff8) object.SetName(ReadUnicodeStringNoCch(count));
        else object.SetName(ReadCodePageText(count));
    }
    EndRecord(object);
}

void XlParserVisitor::Visit(XlFormat& object) {
    BeginRecord();
    const uint8_t version = object.Version();
    if (version == XlVersion::Biff8) {
        object.formatIndex = m_stream->ReadUInt16();
        object.SetFormatString(ReadUnicodeString());
    } else {
        if (version == XlVersion::Biff4 || version == XlVersion::Biff5) object.formatIndex = m_stream->ReadUInt16();
        m_stream->ReadUInt8();  // the count; the text is the rest of the payload
        object.SetFormatString(ReadCodePageText(Left()));
    }
    EndRecord(object);
}

void XlParserVisitor::Visit(XlXf& object) {
    BeginRecord();
    const uint8_t version = object.Version();
    if (version < XlVersion::Biff5) throw CsException(XlError::UnsupportedVersion);
    object.font = m_stream->ReadUInt16();
    object.format = m_stream->ReadUInt16();
    const uint16_t protection = m_stream->ReadUInt16();
    object.locked = protection & 1;
    object.hidden = (protection >> 1) & 1;
    object.style = (protection >> 2) & 1;
    object.lotusPrefix = (protection >> 3) & 1;
    object.parent = protection >> 4;
    const uint16_t alignment = m_stream->ReadUInt16();
    object.horizontalAlignment = alignment & 0x07;
    object.wrap = (alignment >> 3) & 1;
    object.verticalAlignment = (alignment >> 4) & 0x07;
    object.justifyLast = (alignment >> 7) & 1;
    if (version == XlVersion::Biff8) {
        object.rotation = uint8_t(alignment >> 8);
        const uint16_t more = m_stream->ReadUInt16();
        object.indent = more & 0x0F;
        object.shrinkToFit = (more >> 4) & 1;
        object.mergeCell = (more >> 5) & 1;
        object.readingOrder = (more >> 6) & 0x03;
        object.numberUsed = (more >> 10) & 1;
        object.fontUsed = (more >> 11) & 1;
        object.alignmentUsed = (more >> 12) & 1;
        object.borderUsed = (more >> 13) & 1;
        object.patternUsed = (more >> 14) & 1;
        object.protectionUsed = (more >> 15) & 1;
        const uint16_t styles = m_stream->ReadUInt16();
        object.borderStyle[0] = styles & 0x0F;
        object.borderStyle[1] = (styles >> 4) & 0x0F;
        object.borderStyle[3] = (styles >> 8) & 0x0F;
        object.borderStyle[2] = (styles >> 12) & 0x0F;
        const uint16_t sides = m_stream->ReadUInt16();
        object.borderColor[0] = sides & 0x7F;
        object.borderColor[1] = (sides >> 7) & 0x7F;
        object.diagonalFlags = sides >> 14;
        const uint32_t rest = m_stream->ReadUInt32();
        object.borderColor[3] = rest & 0x7F;
        object.borderColor[2] = (rest >> 7) & 0x7F;
        object.borderColor[4] = (rest >> 14) & 0x7F;
        object.borderStyle[4] = (rest >> 21) & 0x0F;
        object.fillPattern = int32_t(rest >> 26);
        const uint16_t fill = m_stream->ReadUInt16();
        object.foreColor = fill & 0x7F;
        object.backColor = (fill >> 7) & 0x7F;
        object.pivotButton = (fill >> 14) & 1;
    } else {
        static const uint8_t kRotation[4] = {0, 255, 90, 180};
        object.rotation = kRotation[(alignment >> 8) & 0x03];
        object.indent = 0;
        object.shrinkToFit = 0;
        object.mergeCell = 0;
        object.readingOrder = 0;
        object.numberUsed = (alignment >> 10) & 1;
        object.fontUsed = (alignment >> 11) & 1;
        object.alignmentUsed = (alignment >> 12) & 1;
        object.borderUsed = (alignment >> 13) & 1;
        object.patternUsed = (alignment >> 14) & 1;
        object.protectionUsed = (alignment >> 15) & 1;
        const uint16_t fill = m_stream->ReadUInt16();
        object.foreColor = fill & 0x7F;
        object.backColor = (fill >> 7) & 0x7F;
        object.pivotButton = (fill >> 14) & 1;
        // Sides as in the BIFF8 layout: 0 left, 1 right, 2 bottom, 3 top.
        const uint16_t bottom = m_stream->ReadUInt16();
        object.fillPattern = bottom & 0x3F;
        object.borderStyle[2] = (bottom >> 6) & 0x07;
        object.borderColor[2] = (bottom >> 9) & 0x7F;
        const uint16_t top = m_stream->ReadUInt16();
        object.borderStyle[3] = top & 0x07;
        object.borderStyle[0] = (top >> 3) & 0x07;
        object.borderStyle[1] = (top >> 6) & 0x07;
        object.borderColor[3] = (top >> 9) & 0x7F;
        const uint16_t sides = m_stream->ReadUInt16();
        object.borderColor[0] = sides & 0x7F;
        object.borderColor[1] = (sides >> 7) & 0x7F;
        object.borderStyle[4] = 0;
        object.borderColor[4] = 0;
        object.diagonalFlags = 0;
    }
    EndRecord(object);
}

void XlParserVisitor::Visit(XlStyle& object) {
    BeginRecord();
    const uint16_t word = m_stream->ReadUInt16();
    object.xf = word & 0x0FFF;
    object.builtin = (word >> 15) & 1;
    if (object.builtin) {
        object.builtinId = m_stream->ReadUInt8();
        object.level = m_stream->ReadUInt8();
    } else if (object.Version() == XlVersion::Biff8) {
        object.SetName(ReadUnicodeString());
    } else {
        const uint8_t count = m_stream->ReadUInt8();
        object.SetName(ReadCodePageText(count));
    }
    EndRecord(object);
}

void XlParserVisitor::Visit(XlPalette& object) {
    BeginRecord();
    uint16_t count = m_stream->ReadUInt16();
    count = uint16_t(std::min<uint32_t>(count, Left() / 4));
    uint32_t* colors = new uint32_t[count ? count : 1];
    try {
        for (uint16_t i = 0; i < count; ++i) colors[i] = m_stream->ReadUInt32();
    } catch (...) {
        delete[] colors;
        throw;
    }
    object.SetColors(colors, count);
    EndRecord(object);
}

// --- shared strings and their index ---------------------------------------------

void XlParserVisitor::Visit(XlSst& object) {
    BeginRecord();
    object.totalCount = m_stream->ReadUInt32();
    object.uniqueCount = m_stream->ReadUInt32();
    const int64_t afterCounts = m_stream->Tell();
    object.AddPiece(afterCounts, std::max<int64_t>(m_recordEnd - afterCounts, 0));
    int64_t pos = m_recordEnd;
    m_stream->Seek(int32_t(pos), 0);
    while (m_stream->Remaining() >= 4) {
        const uint16_t number = m_stream->ReadUInt16();
        const uint16_t length = m_stream->ReadUInt16();
        if (number != kXlContinueRecord) break;
        const int64_t start = pos + 4;
        const int64_t end = std::min<int64_t>(start + length, start + m_stream->Remaining());
        object.AddPiece(start, end - start);
        pos = start + length;
        m_stream->Seek(int32_t(end), 0);
        if (end < pos) break;
    }
    object.Header().length = int32_t(pos - m_payloadStart);
    m_recordEnd = pos;
    EndRecord(object);
}

void XlParserVisitor::Visit(XlExtSst& object) {
    BeginRecord();
    object.stringsPerBucket = m_stream->ReadUInt16();
    const uint32_t declared = uint32_t(std::max(object.Length(), 2)) - 2;
    const uint16_t count = uint16_t(std::min<uint32_t>(declared, Left()) / 8);
    object.Resize(count);
    for (uint16_t i = 0; i < count; ++i) {
        XlExtSstBucket& b = object.Bucket(i);
        b.position = m_stream->ReadUInt32();
        b.offset = m_stream->ReadUInt16();
        b.reserved = m_stream->ReadUInt16();
    }
    EndRecord(object);
}

// --- the workbook window --------------------------------------------------------

void XlParserVisitor::Visit(XlWindow1& object) {
    BeginRecord();
    object.SetX(m_stream->ReadUInt16());
    object.SetY(m_stream->ReadUInt16());
    object.SetWidth(m_stream->ReadUInt16());
    object.SetHeight(m_stream->ReadUInt16());
    const uint16_t flags = m_stream->ReadUInt16();
    object.SetHidden(flags & 0x01);
    object.SetMinimized(flags & 0x02);
    object.SetHorizontalScroll(flags & 0x08);
    object.SetVerticalScroll(flags & 0x10);
    object.SetTabsShown(flags & 0x20);
    object.SetActiveSheet(m_stream->ReadUInt16());
    object.SetFirstVisibleTab(m_stream->ReadUInt16());
    object.SetSelectedCount(m_stream->ReadUInt16());
    object.SetTabRatio(m_stream->ReadUInt16());
    EndRecord(object);
}
