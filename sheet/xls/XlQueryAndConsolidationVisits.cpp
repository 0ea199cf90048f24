// Payloads of the data consolidation records, the external query records (the
// query definition with the string and parameter records it owns, parameters on
// their own, query table settings) and the pivot cache descriptions.
#include <algorithm>
#include <cstring>
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlScenarios.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlParserVisitor.h"
#include "sheet/xls/XlWriterVisitor.h"

namespace {

constexpr int32_t kQueryFixed = 12;
constexpr int32_t kParamQryFixed = 6;

// A count and a text in the form of the record's version: before BIFF8 an 8-bit
// count and 8-bit characters, from BIFF8 a 16-bit count, a flags byte and the
// characters. A count of 0 gives no text.
XlString* ReadVersionedString(XlParserVisitor& v, bool shortForm, uint16_t& count) {
    count = shortForm ? v.Stream()->ReadUInt8() : v.Stream()->ReadUInt16();
    if (count == 0) return nullptr;
    return shortForm ? v.ReadCodePageText(count) : v.ReadUnicodeStringNoCch(count);
}

void WriteOptionalString(XlWriterVisitor& w, const XlString* s, uint32_t& limit) {
    if (s) w.WriteXLUnicodeString(*s, limit, XlWriterVisitor::CountWidth::Bits16);
    else w.Stream()->WriteUInt16(0);
}

}  // namespace

// --- data consolidation ------------------------------------------------------------------

void XlParserVisitor::Visit(XlDCon& object) {
    BeginRecord();
    object.function = m_stream->ReadUInt16();
    object.leftLabels = m_stream->ReadUInt16() & 1;
    object.topLabels = m_stream->ReadUInt16() & 1;
    object.linkSources = m_stream->ReadUInt16() & 1;
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlDCon& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(uint16_t(object.function));
    m_stream->WriteUInt16(object.leftLabels ? 1 : 0);
    m_stream->WriteUInt16(object.topLabels ? 1 : 0);
    m_stream->WriteUInt16(object.linkSources ? 1 : 0);
    EndRecord();
}

void XlParserVisitor::Visit(XlDConRef& object) {
    BeginRecord();
    auto range = std::make_unique<XlRef>(true);
    Visit(*range);
    object.SetRange(range.release());
    object.SetFile(ReadVersionedString(*this, object.ShortForm(), object.fileLength));
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlDConRef& object) {
    BeginRecord(object);
    XlRef range = object.Range() ? *object.Range() : XlRef(true);
    range.shortColumns = true;
    Visit(range);
    uint32_t limit = RecordLimit();
    WriteOptionalString(*this, object.File(), limit);
    // The trailing byte comes back where the record held one after the text.
    if (int64_t(m_stream->Tell()) - (m_recordStart + 4) + 1 == object.Length()) m_stream->WriteUInt8(0);
    EndRecord();
}

void XlParserVisitor::Visit(XlDConName& object) {
    BeginRecord();
    object.SetName(ReadVersionedString(*this, object.ShortForm(), object.nameLength));
    object.SetFile(ReadVersionedString(*this, object.ShortForm(), object.fileLength));
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlDConName& object) {
    BeginRecord(object);
    uint32_t limit = RecordLimit();
    WriteOptionalString(*this, object.Name(), limit);
    WriteOptionalString(*this, object.File(), limit);
    EndRecord();
}

void XlParserVisitor::Visit(XlDConBin& object) {
    BeginRecord();
    object.builtinName = m_stream->ReadUInt8();
    object.SetName(ReadVersionedString(*this, object.ShortForm(), object.nameLength));
    object.SetFile(ReadVersionedString(*this, object.ShortForm(), object.fileLength));
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlDConBin& object) {
    BeginRecord(object);
    m_stream->WriteUInt8(uint8_t(object.builtinName));
    uint32_t limit = RecordLimit();
    WriteOptionalString(*this, object.Name(), limit);
    WriteOptionalString(*this, object.File(), limit);
    EndRecord();
}

// --- external queries ------------------------------------------------------------------------

void XlParserVisitor::Visit(XlSxString& object) {
    BeginRecord();
    const int16_t count = m_stream->ReadInt16();
    object.SetString(count >= 1 ? ReadUnicodeStringNoCch(uint16_t(count)) : nullptr);
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxString& object) {
    BeginRecord(object);
    uint32_t limit = RecordLimit();
    if (object.String()) WriteXLUnicodeString(*object.String(), limit, CountWidth::Bits16);
    EndRecord();
}

void XlParserVisitor::Visit(XlParamQry& object) {
    BeginRecord();
    object.sqlType = m_stream->ReadUInt16();
    const uint16_t flags = m_stream->ReadUInt16();
    object.binding = flags & 0x03;
    object.flag2 = (flags >> 2) & 1;
    object.flag3 = (flags >> 3) & 1;
    object.value = m_stream->ReadUInt16();
    uint32_t size = std::min<uint32_t>(uint32_t(std::max(object.Length() - kParamQryFixed, 0)), Left());
    size = std::min<uint32_t>(size, 0xFFFF);
    object.SetData(nullptr, 0);
    if (size) {
        std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
        ReadBytes(block.get(), size);
        object.SetData(block.release(), uint16_t(size));
    }
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlParamQry& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.sqlType);
    m_stream->WriteUInt16(uint16_t((object.binding & 0x03) | (object.flag2 ? 0x04 : 0) | (object.flag3 ? 0x08 : 0)));
    m_stream->WriteUInt16(object.value);
    WriteBytes(object.Data().Bytes(), object.Data().Length());
    EndRecord();
}

void XlParserVisitor::Visit(XlSxExt& object) {
    BeginRecord();
    const int64_t start = m_payloadStart;
    const uint8_t version = object.Version();
    object.SetFlags(m_stream->ReadUInt16());
    const uint16_t parameters = m_stream->ReadUInt16();
    const uint16_t queries = m_stream->ReadUInt16();
    const uint16_t webPosts = m_stream->ReadUInt16();
    const uint16_t savedSql = m_stream->ReadUInt16();
    const uint16_t connections = m_stream->ReadUInt16();
    object.queryStrings.Clear();
    object.odbcStrings.Clear();
    object.webPostStrings.Clear();
    object.sqlStrings.Clear();
    object.parameters.Clear();
    // The records it owns follow it, each with its own header.
    m_stream->Seek(int32_t(start + std::max(object.Length(), 0)), 0);
    auto readStrings = [&](uint16_t count, XlOwnedList<XlSxString>& list) {
        for (uint16_t i = 0; i < count; ++i) {
            XlHeader h;
            ReadHeader(h, version);
            if (h.recordNumber != XlSxString::kRecordNumber) throw CsException(XlError::MalformedRecord);
            auto s = std::make_unique<XlSxString>(h);
            s->Accept(*this);
            list.Append(s.release());
        }
    };
    readStrings(queries, object.queryStrings);
    readStrings(connections, object.odbcStrings);
    readStrings(webPosts, object.webPostStrings);
    for (uint16_t i = 0; i < parameters;) {
        XlHeader h;
        ReadHeader(h, version);
        if (h.recordNumber == XlSxString::kRecordNumber) {
            // A string among the parameters is passed over and not counted.
            m_stream->Seek(int32_t(m_recordEnd), 0);
            continue;
        }
        if (h.recordNumber != XlParamQry::kInQueryNumber) throw CsException(XlError::MalformedRecord);
        auto p = std::make_unique<XlParamQry>(h);
        p->Accept(*this);
        object.parameters.Append(p.release());
        ++i;
    }
    readStrings(savedSql, object.sqlStrings);
    // The record spans the records it owns.
    const uint32_t end = m_stream->Tell();
    m_payloadStart = start;
    m_recordEnd = end;
    m_wrapped = false;
    object.Header().length = int32_t(int64_t(end) - start);
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxExt& object) {
    object.Header().length = kQueryFixed;
    BeginRecord(object);
    m_stream->WriteUInt16(uint16_t((object.sourceType & 0x07) | (object.odbc ? 0x0008 : 0) | (object.sql ? 0x0010 : 0) |
                                   (object.sqlSaved ? 0x0020 : 0) | (object.webQuery ? 0x0040 : 0) |
                                   (object.savePassword ? 0x0080 : 0) | (object.htmlTablesOnly ? 0x0100 : 0)));
    m_stream->WriteUInt16(uint16_t(object.parameters.Count()));
    m_stream->WriteUInt16(uint16_t(object.queryStrings.Count()));
    m_stream->WriteUInt16(uint16_t(object.webPostStrings.Count()));
    m_stream->WriteUInt16(uint16_t(object.sqlStrings.Count()));
    m_stream->WriteUInt16(uint16_t(object.odbcStrings.Count()));
    EndRecord();
    for (uint32_t i = 0; i < object.queryStrings.Count(); ++i) object.queryStrings.Get(i)->Accept(*this);
    for (uint32_t i = 0; i < object.odbcStrings.Count(); ++i) object.odbcStrings.Get(i)->Accept(*this);
    for (uint32_t i = 0; i < object.webPostStrings.Count(); ++i) object.webPostStrings.Get(i)->Accept(*this);
    for (uint32_t i = 0; i < object.parameters.Count(); ++i) {
        XlParamQry* p = object.parameters.Get(i);
        p->Header().recordNumber = XlParamQry::kInQueryNumber;
        p->Accept(*this);
    }
    for (uint32_t i = 0; i < object.sqlStrings.Count(); ++i) object.sqlStrings.Get(i)->Accept(*this);
}

void XlParserVisitor::Visit(XlQsi& object) {
    BeginRecord();
    const uint16_t flags = m_stream->ReadUInt16();
    object.titles = flags & 0x0001;
    object.rowNumbers = flags & 0x0002;
    object.disableRefresh = flags & 0x0004;
    object.fill = flags & 0x0080;
    object.autoFormat = flags & 0x0100;
    object.disableEdit = flags & 0x0400;
    object.autoFormatIndex = m_stream->ReadUInt16();
    object.attributes = m_stream->ReadUInt16();
    Skip(4);
    const uint16_t count = m_stream->ReadUInt16();
    object.SetName(count ? ReadUnicodeStringNoCch(count) : nullptr);
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlQsi& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(uint16_t((object.titles ? 0x0001 : 0) | (object.rowNumbers ? 0x0002 : 0) |
                                   (object.disableRefresh ? 0x0004 : 0) | (object.fill ? 0x0080 : 0) |
                                   (object.autoFormat ? 0x0100 : 0) | (object.disableEdit ? 0x0400 : 0)));
    m_stream->WriteUInt16(object.autoFormatIndex);
    m_stream->WriteUInt16(object.attributes);
    m_stream->WriteUInt32(0);
    uint32_t limit = RecordLimit();
    WriteOptionalString(*this, object.Name(), limit);
    EndRecord();
}

// --- pivot cache descriptions -------------------------------------------------------------------

void XlParserVisitor::Visit(XlSxDB& object) {
    BeginRecord();
    object.recordCount = m_stream->ReadInt32();
    object.streamId = m_stream->ReadUInt16();
    const uint16_t flags = m_stream->ReadUInt16();
    object.saveData = flags & 0x01;
    object.invalid = flags & 0x02;
    object.refreshOnLoad = flags & 0x04;
    object.optimizeCache = flags & 0x08;
    object.backgroundQuery = flags & 0x10;
    object.enableRefresh = flags & 0x20;
    object.usedRecords = m_stream->ReadUInt16();
    object.baseFields = m_stream->ReadUInt16();
    object.totalFields = m_stream->ReadUInt16();
    m_stream->ReadUInt16();
    object.sourceType = m_stream->ReadUInt16();
    object.nameLength = m_stream->ReadUInt16();
    // 0xFFFF stands for no creator name. A count of 0 may still be followed by the
    // flags byte of an empty name, which is kept so that it is written back.
    const int16_t count = int16_t(object.nameLength);
    object.SetName(count >= 1 || (count == 0 && Left() > 0) ? ReadUnicodeStringNoCch(uint16_t(count)) : nullptr);
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxDB& object) {
    BeginRecord(object);
    m_stream->WriteInt32(object.recordCount);
    m_stream->WriteUInt16(object.streamId);
    m_stream->WriteUInt16(uint16_t((object.saveData ? 0x01 : 0) | (object.invalid ? 0x02 : 0) |
                                   (object.refreshOnLoad ? 0x04 : 0) | (object.optimizeCache ? 0x08 : 0) |
                                   (object.backgroundQuery ? 0x10 : 0) | (object.enableRefresh ? 0x20 : 0)));
    m_stream->WriteUInt16(object.usedRecords);
    m_stream->WriteUInt16(object.baseFields);
    m_stream->WriteUInt16(object.totalFields);
    m_stream->WriteUInt16(0);
    m_stream->WriteUInt16(uint16_t(object.sourceType));
    m_stream->WriteUInt16(object.nameLength);
    uint32_t limit = RecordLimit();
    if (object.Name()) WriteXLUnicodeString(*object.Name(), limit, CountWidth::None);
    EndRecord();
}

void XlParserVisitor::Visit(XlSxDBEx& object) {
    BeginRecord();
    object.SetLastRefresh(m_stream->ReadDouble());
    object.SetFormulaCount(m_stream->ReadInt32());
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxDBEx& object) {
    BeginRecord(object);
    const double value = object.GetLastRefresh();
    uint64_t bits;
    static_assert(sizeof bits == sizeof value, "an IEEE double");
    std::memcpy(&bits, &value, sizeof bits);
    m_stream->WriteDouble(bits);
    m_stream->WriteInt32(object.GetFormulaCount());
    EndRecord();
}

void XlParserVisitor::Visit(XlSxFDBType& object) {
    BeginRecord();
    object.SetSqlType(m_stream->ReadUInt16());
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxFDBType& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.GetSqlType());
    EndRecord();
}

void XlParserVisitor::Visit(XlSxIDStm& object) {
    BeginRecord();
    object.SetStreamId(m_stream->ReadUInt16());
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxIDStm& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.GetStreamId());
    EndRecord();
}
