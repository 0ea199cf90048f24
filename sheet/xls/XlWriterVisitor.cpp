// Record frames, CONTINUE breaks, strings and the payload writes of the
// workbook globals records.
#include "sheet/xls/XlWriterVisitor.h"

#include <algorithm>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlFormatting.h"
#include "RXF_Excel/src/XlObjectModel/XlObjects.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookExtras.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "RXF_Excel/src/XlObjectModel/XlSubstream.h"
#include "RXF_Excel/src/XlObjectModel/XlWorkbookGlobals.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"

namespace {
constexpr uint8_t kHighByte = 0x01;
constexpr uint8_t kExtSt = 0x04;
constexpr uint8_t kRichSt = 0x08;
constexpr uint32_t kBofFlagsMask = 0x17F;
}  // namespace

XlWriterVisitor::XlWriterVisitor(SsrwOOStream* stream) : m_stream(stream) {
    if (!m_stream) throw CsException(CsError::MissingObject);
}

void XlWriterVisitor::WriteBytes(const uint8_t* data, uint32_t n) {
    if (n == 0) return;
    uint32_t written = n;
    m_stream->Write(data, written);
    if (written != n) throw CsException(CsError::ShortWrite);
}

// --- frame ----------------------------------------------------------------------

void XlWriterVisitor::BeginRecord(const XlRecord& record) { BeginRecord(record.RecordNumber(), record.Length()); }

void XlWriterVisitor::BeginRecord(uint16_t number, int32_t declaredLength) {
    m_recordStart = m_stream->Tell();
    m_declared = declaredLength;
    m_stream->WriteUInt16(number);
    m_stream->WriteUInt16(uint16_t(declaredLength));
}

void XlWriterVisitor::EndRecord() {
    const uint32_t end = m_stream->Tell();
    const uint32_t written = end - m_recordStart;
    if (int64_t(written) == int64_t(m_declared) + 4) return;
    if (written < 4 || written - 4 > 0xFFFF) throw CsException(XlError::MalformedRecord);
    m_stream->Seek(int32_t(m_recordStart + 2), 0);
    m_stream->WriteUInt16(uint16_t(written - 4));
    m_stream->Seek(int32_t(end), 0);
}

void XlWriterVisitor::WriteHeader(const XlHeader& header) {
    if (header.recordNumber == 0) throw CsException(XlError::EndOfStream);
    m_stream->WriteUInt16(header.recordNumber);
    m_stream->WriteUInt16(uint16_t(header.length));
}

void XlWriterVisitor::BreakForContinue(uint32_t n, uint32_t& limit) {
    if (limit >= m_stream->Tell() + n) return;
    EndRecord();
    BeginRecord(kXlContinueRecord, 0);
    limit = m_recordStart + kContinueRoom;
}

void XlWriterVisitor::WriteBlockWithContinue(const uint8_t* data, uint32_t size, uint32_t first) {
    uint32_t done = std::min(first, size);
    WriteBytes(data, done);
    while (done < size) {
        EndRecord();
        const uint32_t piece = std::min<uint32_t>(size - done, kXlMaxRecordPayload);
        BeginRecord(kXlContinueRecord, int32_t(piece));
        WriteBytes(data + done, piece);
        done += piece;
    }
}

// --- strings --------------------------------------------------------------------

uint32_t XlWriterVisitor::WriteXLUnicodeString(const XlString& string, uint32_t& limit, CountWidth width) {
    uint32_t lastContinue = 0;
    auto breakFor = [&](uint32_t n) {
        const uint32_t before = m_recordStart;
        BreakForContinue(n, limit);
        if (m_recordStart != before) lastContinue = m_recordStart;
    };

    // The characters as one byte each (compressed) or as UTF-16 units.
    const int32_t encoding = string.Encoding();
    const bool wide = encoding != XlEncoding::Compressed;
    std::vector<uint8_t> chars;
    // No more characters than the count can give: a longer string is cut, and a
    // surrogate pair the cut would split is left out whole.
    const uint32_t most = width == CountWidth::Bits8 ? 0xFF : 0xFFFF;
    auto cut = [most](uint32_t length, auto unitAt) {
        if (length <= most) return length;
        const uint32_t last = unitAt(most - 1);
        const uint32_t next = unitAt(most);
        return last >= 0xD800 && last <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF ? most - 1 : most;
    };
    if (encoding == XlEncoding::Compressed || encoding == XlEncoding::Utf16) {
        const uint32_t count =
            wide ? cut(string.CharCount(), [&](uint32_t i) { return uint32_t(string.CharAt(i)); })
                 : std::min(string.CharCount(), most);
        chars.reserve(size_t(count) * (wide ? 2 : 1));
        for (uint32_t i = 0; i < count; ++i) {
            const uint16_t u = string.CharAt(i);
            chars.push_back(uint8_t(u));
            if (wide) chars.push_back(uint8_t(u >> 8));
        }
    } else {
        OcText copy;
        copy = string.Text();
        copy.ConvertCodePage(XlEncoding::Utf16);
        const uint32_t n = cut(std::min<uint32_t>(copy.length, string.CharCount()),
                               [&](uint32_t i) { return uint32_t(copy.UnitAt(i)); });
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t u = copy.UnitAt(i);
            chars.push_back(uint8_t(u));
            chars.push_back(uint8_t(u >> 8));
        }
    }
    const uint32_t cch = uint32_t(chars.size()) / (wide ? 2 : 1);
    const uint32_t runs = string.RunCount();
    const uint32_t extSize = string.ExtData() ? string.ExtSize() : 0;
    const uint32_t prefix = (runs ? 2 : 0) + (extSize ? 4 : 0);

    switch (width) {
        case CountWidth::Bits16:
            breakFor(prefix + 3);
            m_stream->WriteUInt16(uint16_t(cch));
            break;
        case CountWidth::Bits8:
            breakFor(prefix + 2);
            m_stream->WriteUInt8(uint8_t(cch));
            break;
        case CountWidth::None: breakFor(prefix + 1); break;
    }
    const uint8_t highByte = wide ? kHighByte : 0;
    m_stream->WriteUInt8(uint8_t(highByte | (extSize ? kExtSt : 0) | (runs ? kRichSt : 0)));
    if (runs) m_stream->WriteUInt16(uint16_t(runs));
    if (extSize) m_stream->WriteUInt32(extSize);

    if (const uint32_t opened = WriteStringBody(chars.data(), uint32_t(chars.size()), wide, limit))
        lastContinue = opened;
    // Formatting runs, whole.
    for (uint32_t i = 0; i < runs; ++i) {
        breakFor(4);
        const XlFormatRun& run = string.Run(i);
        m_stream->WriteUInt16(run.firstChar);
        m_stream->WriteUInt16(run.font);
    }
    // The phonetic block in pieces of whole 4-byte steps.
    uint32_t extDone = 0;
    while (extDone < extSize) {
        uint32_t room = limit > m_stream->Tell() ? limit - m_stream->Tell() : 0;
        room -= room % 4;
        limit = m_stream->Tell() + room;
        if (room == 0) {
            breakFor(4);
            continue;
        }
        const uint32_t take = std::min(room, extSize - extDone);
        WriteBytes(string.ExtData() + extDone, take);
        extDone += take;
    }
    return lastContinue;
}

uint32_t XlWriterVisitor::WriteStringBody(const uint8_t* chars, uint32_t size, bool wide, uint32_t& limit) {
    uint32_t lastContinue = 0;
    uint32_t done = 0;
    while (done < size) {
        uint32_t room = limit > m_stream->Tell() ? limit - m_stream->Tell() : 0;
        const uint32_t rest = size - done;
        if (wide && (room & 1)) {
            --room;
            if (rest > room) --limit;
        }
        const uint32_t take = std::min(room, rest);
        WriteBytes(chars + done, take);
        done += take;
        if (done < size) {
            const uint32_t before = m_recordStart;
            BreakForContinue(size - done + 1, limit);
            if (m_recordStart != before) lastContinue = m_recordStart;
            m_stream->WriteUInt8(wide ? kHighByte : 0);
        }
    }
    return lastContinue;
}

// --- records that open and close substreams -------------------------------------

void XlWriterVisitor::Visit(XlBof& object) {
    BeginRecord(object.RecordNumber(), 16);
    m_stream->WriteUInt16(object.biffVersion);
    m_stream->WriteUInt16(uint16_t(object.substreamType));
    m_stream->WriteUInt16(object.build);
    m_stream->WriteUInt16(object.year);
    m_stream->WriteUInt32(object.flags & kBofFlagsMask);
    m_stream->WriteUInt32(object.lowestVersion);
    EndRecord();
}

void XlWriterVisitor::Visit(XlEof& object) {
    BeginRecord(object);
    EndRecord();
}

void XlWriterVisitor::Visit(XlCodePage& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.GetCodePage());
    EndRecord();
}

void XlWriterVisitor::Visit(Xl1904& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.GetUses1904() ? 1 : 0);
    EndRecord();
}

void XlWriterVisitor::Visit(XlCountry& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(uint16_t(object.GetDefaultCountry()));
    m_stream->WriteUInt16(uint16_t(object.GetSystemCountry()));
    EndRecord();
}

void XlWriterVisitor::Visit(XlContinue& object) {
    BeginRecord(object.RecordNumber(), int32_t(object.DataSize()));
    WriteBytes(object.Data(), object.DataSize());
    EndRecord();
}

void XlWriterVisitor::Visit(XlGenericRecord& object) {
    BeginRecord(object.FileRecordNumber(), int32_t(object.DataSize()));
    WriteBytes(object.Data(), object.DataSize());
    EndRecord();
}

// --- the sheet directory ----------------------------------------------------------

void XlWriterVisitor::Visit(XlBoundSheet& object) {
    BeginRecord(object);
    m_stream->WriteInt32(object.streamPosition);
    m_stream->WriteUInt8(uint8_t(object.visibility & 0x03));
    m_stream->WriteUInt8(uint8_t(object.sheetType));
    uint32_t limit = RecordLimit();
    if (object.Name()) {
        WriteXLUnicodeString(*object.Name(), limit, CountWidth::Bits8);
    } else {
        m_stream->WriteUInt8(0);
        m_stream->WriteUInt8(0);
    }
    EndRecord();
}

// --- fonts, number formats, cell formats, styles, palette -------------------------

void XlWriterVisitor::Visit(XlFont& object) {
    BeginRecord(object);
    m_stream->WriteInt16(object.height);
    uint16_t options = 0;
    if (object.oldBold || object.weight > 400) options |= 0x01;
    if (object.italic) options |= 0x02;
    if (object.oldUnderline || object.underline != 0) options |= 0x04;
    if (object.strikeOut) options |= 0x08;
    if (object.outline) options |= 0x10;
    if (object.shadow) options |= 0x20;
    m_stream->WriteUInt16(options);
    m_stream->WriteUInt16(object.colorIndex);
    m_stream->WriteUInt16(object.weight);
    m_stream->WriteUInt16(uint16_t(object.escapement));
    m_stream->WriteUInt8(uint8_t(object.underline));
    m_stream->WriteUInt8(object.family);
    m_stream->WriteUInt8(object.charSet);
    m_stream->WriteUInt8(0);
    uint32_t limit = RecordLimit();
    if (object.Name()) WriteXLUnicodeString(*object.Name(), limit, CountWidth::Bits8);
    else m_stream->WriteUInt16(0);
    EndRecord();
}

void XlWriterVisitor::Visit(XlFormat& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.formatIndex);
    uint32_t limit = RecordLimit();
    if (object.FormatString()) WriteXLUnicodeString(*object.FormatString(), limit, CountWidth::Bits16);
    else m_stream->WriteUInt16(0);
    EndRecord();
}

void XlWriterVisitor::Visit(XlXf& object) {
    BeginRecord(object.RecordNumber(), 20);
    m_stream->WriteUInt16(object.font);
    m_stream->WriteUInt16(object.format);
    m_stream->WriteUInt16(uint16_t((object.locked & 1) | (object.hidden & 1) << 1 | (object.style & 1) << 2 |
                                   (object.lotusPrefix & 1) << 3 | (object.parent & 0x0FFF) << 4));
    m_stream->WriteUInt16(uint16_t((object.horizontalAlignment & 7) | (object.wrap & 1) << 3 |
                                   (object.verticalAlignment & 7) << 4 | (object.justifyLast & 1) << 7 |
                                   object.rotation << 8));
    m_stream->WriteUInt16(uint16_t((object.indent & 0x0F) | (object.shrinkToFit & 1) << 4 |
                                   (object.mergeCell & 1) << 5 | (object.readingOrder & 3) << 6 |
                                   (object.numberUsed & 1) << 10 | (object.fontUsed & 1) << 11 |
                                   (object.alignmentUsed & 1) << 12 | (object.borderUsed & 1) << 13 |
                                   (object.patternUsed & 1) << 14 | (object.protectionUsed & 1) << 15));
    m_stream->WriteUInt16(uint16_t((object.borderStyle[0] & 0x0F) | (object.borderStyle[1] & 0x0F) << 4 |
                                   (object.borderStyle[3] & 0x0F) << 8 | (object.borderStyle[2] & 0x0F) << 12));
    m_stream->WriteUInt16(uint16_t((object.borderColor[0] & 0x7F) | (object.borderColor[1] & 0x7F) << 7 |
                                   (object.diagonalFlags & 3) << 14));
    m_stream->WriteUInt32(uint32_t(object.borderColor[3] & 0x7F) | uint32_t(object.borderColor[2] & 0x7F) << 7 |
                          uint32_t(object.borderColor[4] & 0x7F) << 14 |
                          uint32_t(object.borderStyle[4] & 0x0F) << 21 | uint32_t(object.fillPattern & 0x3F) << 26);
    m_stream->WriteUInt16(uint16_t((object.foreColor & 0x7F) | (object.backColor & 0x7F) << 7 |
                                   (object.pivotButton & 1) << 14));
    EndRecord();
}

void XlWriterVisitor::Visit(XlStyle& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(uint16_t((object.xf & 0x0FFF) | (object.builtin ? 0x8000 : 0)));
    if (object.builtin) {
        m_stream->WriteUInt8(uint8_t(object.builtinId));
        m_stream->WriteUInt8(object.level);
    } else {
        uint32_t limit = RecordLimit();
        if (object.Name()) WriteXLUnicodeString(*object.Name(), limit, CountWidth::Bits16);
        else m_stream->WriteUInt16(0);
    }
    EndRecord();
}

void XlWriterVisitor::Visit(XlPalette& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.Count());
    for (uint16_t i = 0; i < object.Count(); ++i) m_stream->WriteUInt32(object.Colors()[i]);
    EndRecord();
}

// --- shared strings and their index -------------------------------------------------

void XlWriterVisitor::Visit(XlSst& object) {
    BeginRecord(object);
    m_stream->WriteUInt32(object.totalCount);
    m_stream->WriteUInt32(object.uniqueCount);
    WriteBytes(object.Data(), object.Data() ? object.DataSize() : 0);
    EndRecord();
}

void XlWriterVisitor::Visit(XlExtSst& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.stringsPerBucket);
    for (uint16_t i = 0; i < object.BucketCount(); ++i) {
        const XlExtSstBucket& b = object.Bucket(i);
        m_stream->WriteUInt32(b.position);
        m_stream->WriteUInt16(b.offset);
        m_stream->WriteUInt16(0);
    }
    EndRecord();
}

// --- the workbook window ------------------------------------------------------------

void XlWriterVisitor::Visit(XlWindow1& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.GetX());
    m_stream->WriteUInt16(object.GetY());
    m_stream->WriteUInt16(object.GetWidth());
    m_stream->WriteUInt16(object.GetHeight());
    m_stream->WriteUInt16(uint16_t((object.GetHidden() ? 0x01 : 0) | (object.GetMinimized() ? 0x02 : 0) |
                                   (object.GetHorizontalScroll() ? 0x08 : 0) |
                                   (object.GetVerticalScroll() ? 0x10 : 0) | (object.GetTabsShown() ? 0x20 : 0)));
    m_stream->WriteUInt16(object.GetActiveSheet());
    m_stream->WriteUInt16(object.GetFirstVisibleTab());
    m_stream->WriteUInt16(object.GetSelectedCount());
    m_stream->WriteUInt16(object.GetTabRatio());
    EndRecord();
}

// --- interface, function groups and project -------------------

void XlWriterVisitor::Visit(XlInterfaceHdr& object) {
    BeginRecord(object.RecordNumber(), 2);
    m_stream->WriteUInt16(uint16_t(object.GetCodePage()));
    EndRecord();
}

void XlWriterVisitor::Visit(XlMms& object) {
    BeginRecord(object.RecordNumber(), 2);
    m_stream->WriteUInt8(object.GetAddedMenus());
    m_stream->WriteUInt8(object.GetDeletedMenus());
    EndRecord();
}

void XlWriterVisitor::Visit(XlInterfaceEnd& object) {
    BeginRecord(object.RecordNumber(), 0);
    EndRecord();
}

void XlWriterVisitor::Visit(XlFnGroupCount& object) {
    BeginRecord(object.RecordNumber(), 2);
    m_stream->WriteUInt16(uint16_t(object.GetCount()));
    EndRecord();
}

void XlWriterVisitor::Visit(XlObjProj& object) {
    BeginRecord(object.RecordNumber(), int32_t(object.Data().Length()));
    WriteBytes(object.Data().Bytes(), object.Data().Length());
    EndRecord();
}
