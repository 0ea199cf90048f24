// Payloads of the pivot table records of a worksheet: the view with its fields,
// items, line items (which may run on over CONTINUE records), data items, page
// and rule records and its options, and the formula holder SXFMLA, which also
// carries the two formulas of a data validation rule.
#include <algorithm>
#include <memory>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlParserVisitor.h"
#include "sheet/xls/XlWriterVisitor.h"

namespace {

constexpr uint16_t kLineItemOptionMask = 0x1FF7;  // word bit 3 and bits 13 to 15 are not kept
constexpr int32_t kSxExFixed = 24;
constexpr int32_t kSxVdExShort = 10;
// The field-option bits held as booleans; the others (the count of items an
// automatic top list shows among them) are kept as one value and written back.
constexpr uint32_t kSxVdExNamedFlags = 0x3E9F;
constexpr uint32_t kSxSelectReserved = 22;

// A string given by its count field: read when the count is at least 1.
XlString* ReadCounted(XlParserVisitor& v, int16_t count) {
    return count >= 1 ? v.ReadUnicodeStringNoCch(uint16_t(count)) : nullptr;
}

// An array of 16-bit values filling the payload.
void ReadWordArray(XlParserVisitor& v, int32_t length, uint16_t*& values, uint32_t& count) {
    values = nullptr;
    count = 0;
    if (length < 2) return;
    count = std::min<uint32_t>(uint32_t(length) / 2, v.Left() / 2);
    if (count == 0) return;
    std::unique_ptr<uint16_t[]> a(new uint16_t[count]);
    for (uint32_t i = 0; i < count; ++i) a[i] = v.Stream()->ReadUInt16();
    values = a.release();
}

}  // namespace

// --- the view, its fields, items and data items -------------------------------------------

void XlParserVisitor::Visit(XlSxView& object) {
    BeginRecord();
    auto location = std::make_unique<XlRef>(false);
    Visit(*location);
    object.SetLocation(location.release());
    object.firstHeaderRow = m_stream->ReadUInt16();
    object.firstDataRow = m_stream->ReadUInt16();
    object.firstDataColumn = m_stream->ReadUInt16();
    object.cacheIndex = m_stream->ReadUInt16();
    m_stream->ReadUInt16();
    object.dataAxis = m_stream->ReadUInt16();
    object.dataPosition = m_stream->ReadUInt16();
    object.fields = m_stream->ReadUInt16();
    object.rowFields = m_stream->ReadUInt16();
    object.columnFields = m_stream->ReadUInt16();
    object.pageFields = m_stream->ReadUInt16();
    object.dataFields = m_stream->ReadUInt16();
    object.rowLines = m_stream->ReadUInt16();
    object.columnLines = m_stream->ReadUInt16();
    const uint16_t flags = m_stream->ReadUInt16();
    object.rowGrand = flags & 0x0001;
    object.columnGrand = flags & 0x0002;
    object.autoFormat = flags & 0x0008;
    object.applyNumber = flags & 0x0010;
    object.applyFont = flags & 0x0020;
    object.applyAlignment = flags & 0x0040;
    object.applyBorder = flags & 0x0080;
    object.applyPattern = flags & 0x0100;
    object.applyWidthHeight = flags & 0x0200;
    object.autoFormatIndex = m_stream->ReadUInt16();
    object.nameLength = m_stream->ReadUInt16();
    object.dataNameLength = m_stream->ReadUInt16();
    object.SetName(ReadCounted(*this, int16_t(object.nameLength)));
    object.SetDataName(ReadCounted(*this, int16_t(object.dataNameLength)));
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxView& object) {
    BeginRecord(object);
    XlRef none(false);
    XlRef location = object.Location() ? *object.Location() : none;
    location.shortColumns = false;
    Visit(location);
    for (uint16_t v : {object.firstHeaderRow, object.firstDataRow, object.firstDataColumn, object.cacheIndex,
                       uint16_t(0), object.dataAxis, object.dataPosition, object.fields, object.rowFields,
                       object.columnFields, object.pageFields, object.dataFields, object.rowLines, object.columnLines})
        m_stream->WriteUInt16(v);
    m_stream->WriteUInt16(uint16_t((object.rowGrand ? 0x0001 : 0) | (object.columnGrand ? 0x0002 : 0) |
                                   (object.autoFormat ? 0x0008 : 0) | (object.applyNumber ? 0x0010 : 0) |
                                   (object.applyFont ? 0x0020 : 0) | (object.applyAlignment ? 0x0040 : 0) |
                                   (object.applyBorder ? 0x0080 : 0) | (object.applyPattern ? 0x0100 : 0) |
                                   (object.applyWidthHeight ? 0x0200 : 0)));
    m_stream->WriteUInt16(object.autoFormatIndex);
    m_stream->WriteUInt16(object.nameLength);
    m_stream->WriteUInt16(object.dataNameLength);
    uint32_t limit = RecordLimit();
    if (object.Name()) WriteXLUnicodeString(*object.Name(), limit, CountWidth::None);
    if (object.DataName()) WriteXLUnicodeString(*object.DataName(), limit, CountWidth::None);
    EndRecord();
}

void XlParserVisitor::Visit(XlSxVd& object) {
    BeginRecord();
    object.axis = m_stream->ReadInt16();
    object.subtotalCount = m_stream->ReadUInt16();
    const uint16_t subtotals = m_stream->ReadUInt16();
    object.subtotals[0] = object.subtotals[12] = subtotals & 1;
    for (int bit = 1; bit <= 11; ++bit) object.subtotals[bit] = (subtotals >> bit) & 1;
    object.itemCount = m_stream->ReadUInt16();
    object.nameLength = m_stream->ReadUInt16();
    object.SetName(ReadCounted(*this, int16_t(object.nameLength)));
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxVd& object) {
    BeginRecord(object);
    m_stream->WriteInt16(int16_t(object.axis));
    m_stream->WriteUInt16(object.subtotalCount);
    uint16_t subtotals = (object.subtotals[0] || object.subtotals[12]) ? 1 : 0;
    for (int bit = 1; bit <= 11; ++bit)
        if (object.subtotals[bit]) subtotals |= uint16_t(1u << bit);
    m_stream->WriteUInt16(subtotals);
    m_stream->WriteUInt16(object.itemCount);
    m_stream->WriteUInt16(object.nameLength);
    uint32_t limit = RecordLimit();
    if (object.Name()) WriteXLUnicodeString(*object.Name(), limit, CountWidth::None);
    EndRecord();
}

void XlParserVisitor::Visit(XlSxVi& object) {
    BeginRecord();
    object.itemType = m_stream->ReadInt16();
    const uint16_t flags = m_stream->ReadUInt16();
    object.hidden = flags & 0x0001;
    object.hideDetail = flags & 0x0002;
    object.missing = flags & 0x0004;
    object.formula = flags & 0x0008;
    object.cacheIndex = m_stream->ReadUInt16();
    object.nameLength = m_stream->ReadUInt16();
    object.SetName(ReadCounted(*this, int16_t(object.nameLength)));
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxVi& object) {
    BeginRecord(object);
    m_stream->WriteInt16(int16_t(object.itemType));
    m_stream->WriteUInt16(uint16_t((object.hidden ? 1 : 0) | (object.hideDetail ? 2 : 0) | (object.missing ? 4 : 0) |
                                   (object.formula ? 8 : 0)));
    m_stream->WriteUInt16(object.cacheIndex);
    m_stream->WriteUInt16(object.nameLength);
    uint32_t limit = RecordLimit();
    if (object.Name()) WriteXLUnicodeString(*object.Name(), limit, CountWidth::None);
    EndRecord();
}

void XlParserVisitor::Visit(XlSxDI& object) {
    BeginRecord();
    object.field = m_stream->ReadUInt16();
    object.function = m_stream->ReadUInt16();
    object.displayFormat = m_stream->ReadUInt16();
    object.baseField = m_stream->ReadUInt16();
    object.baseItem = m_stream->ReadUInt16();
    object.numberFormat = m_stream->ReadUInt16();
    object.nameLength = m_stream->ReadUInt16();
    object.SetName(ReadCounted(*this, int16_t(object.nameLength)));
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxDI& object) {
    BeginRecord(object);
    for (uint16_t v : {object.field, uint16_t(object.function), uint16_t(object.displayFormat), object.baseField,
                       object.baseItem, object.numberFormat, object.nameLength})
        m_stream->WriteUInt16(v);
    uint32_t limit = RecordLimit();
    if (object.Name()) WriteXLUnicodeString(*object.Name(), limit, CountWidth::None);
    EndRecord();
}

void XlParserVisitor::Visit(XlSxIVd& object) {
    BeginRecord();
    uint16_t* values = nullptr;
    uint32_t count = 0;
    ReadWordArray(*this, object.Length(), values, count);
    object.SetFields(values, count);
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxIVd& object) {
    BeginRecord(object);
    for (uint32_t i = 0; i < object.Fields().Count(); ++i) m_stream->WriteUInt16(object.Fields().Values()[i]);
    EndRecord();
}

void XlParserVisitor::Visit(XlSxTbPg& object) {
    BeginRecord();
    uint16_t* values = nullptr;
    uint32_t count = 0;
    ReadWordArray(*this, object.Length(), values, count);
    object.SetItems(values, count);
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxTbPg& object) {
    BeginRecord(object);
    for (uint32_t i = 0; i < object.ItemCount(); ++i) m_stream->WriteUInt16(object.GetItem(i));
    EndRecord();
}

// --- line items ---------------------------------------------------------------------------

bool XlParserVisitor::ReadSxliItem(XlSXLineItem& item, int16_t indexCount) {
    // The four fixed words of an item may cross into a CONTINUE record, but not
    // into any other.
    for (uint16_t& w : item.words) {
        if (Left() < 2 && !EnterContinue()) throw CsException(XlError::MalformedRecord);
        w = m_stream->ReadUInt16();
    }
    item.words[3] &= kLineItemOptionMask;
    // The indexes are kept as read, never more than the records hold.
    std::vector<uint16_t> indexes;
    bool complete = true;
    for (int16_t i = 0; i < indexCount; ++i) {
        if (Left() < 2 && !EnterContinue()) {
            if (!indexes.empty()) throw CsException(XlError::MalformedRecord);
            complete = false;
            break;
        }
        indexes.push_back(m_stream->ReadUInt16());
    }
    if (!indexes.empty()) {
        std::unique_ptr<uint16_t[]> a(new uint16_t[indexes.size()]);
        std::copy(indexes.begin(), indexes.end(), a.get());
        item.SetIndexes(a.release(), uint32_t(indexes.size()));
    }
    return complete;
}

void XlParserVisitor::Visit(XlSxLi& object) {
    BeginRecord();
    object.DeleteLineItems();
    if (object.indexCount < 0) {
        // Items not parsed: the record and its CONTINUE records are passed over.
        while (EnterContinue()) {
        }
    } else {
        bool more = true;
        while (more) {
            if (Left() == 0 && !EnterContinue()) break;
            auto item = std::make_unique<XlSXLineItem>(object.indexCount);
            more = ReadSxliItem(*item, object.indexCount);
            object.AppendLineItem(item.release());
        }
    }
    // The record spans every CONTINUE record it used.
    object.Header().length = int32_t(int64_t(m_stream->Tell()) - m_payloadStart);
    m_recordEnd = m_stream->Tell();
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSXLineItem& object) {
    for (uint16_t w : object.words) m_stream->WriteUInt16(w);
    for (uint32_t i = 0; i < object.Indexes().Count(); ++i) m_stream->WriteUInt16(object.Indexes().Values()[i]);
}

void XlWriterVisitor::WriteSxliItem(XlSXLineItem& item) {
    const uint32_t size = 8 + 2 * item.Indexes().Count();
    if (RecordLimit() >= m_stream->Tell() + size) {
        Visit(item);
        return;
    }
    // Word by word, opening a CONTINUE record whenever one is full.
    auto word = [&](uint16_t w) {
        if (RecordLimit() < m_stream->Tell() + 2) {
            EndRecord();
            BeginRecord(kXlContinueRecord, int32_t(kXlMaxRecordPayload));
        }
        m_stream->WriteUInt16(w);
    };
    for (uint16_t w : item.words) word(w);
    for (uint32_t i = 0; i < item.Indexes().Count(); ++i) word(item.Indexes().Values()[i]);
}

void XlWriterVisitor::Visit(XlSxLi& object) {
    BeginRecord(object.RecordNumber(), std::min<int32_t>(std::max(object.Length(), 0), int32_t(kXlMaxRecordPayload)));
    for (uint32_t n = 0; n < object.LineItemCount(); ++n) WriteSxliItem(*object.GetLineItem(n));
    EndRecord();
}

// --- small view records ---------------------------------------------------------------------

void XlParserVisitor::Visit(XlSxTbl& object) {
    BeginRecord();
    object.SetRangeCount(m_stream->ReadUInt16());
    object.SetFieldCount(m_stream->ReadUInt16());
    const uint16_t flags = m_stream->ReadUInt16();
    object.SetFlag0(flags & 1);
    object.SetFlag15((flags & 0x8000) != 0);
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxTbl& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.GetRangeCount());
    m_stream->WriteUInt16(object.GetFieldCount());
    m_stream->WriteUInt16(uint16_t((object.GetFlag0() & 1) | (object.GetFlag15() ? 0x8000 : 0)));
    EndRecord();
}

void XlParserVisitor::Visit(XlSxTbRgiItm& object) {
    BeginRecord();
    object.SetItemCount(m_stream->ReadUInt16());
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxTbRgiItm& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.GetItemCount());
    EndRecord();
}

void XlParserVisitor::Visit(XlSxVs& object) {
    BeginRecord();
    object.SetSourceType(m_stream->ReadUInt16());
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxVs& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(uint16_t(object.GetSourceType()));
    EndRecord();
}

void XlParserVisitor::Visit(XlSxName& object) {
    BeginRecord();
    object.SetError((m_stream->ReadUInt16() & 0x0002) != 0);
    object.SetField(m_stream->ReadUInt16());
    object.SetFunction(m_stream->ReadUInt16());
    object.SetPairCount(m_stream->ReadUInt16());
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxName& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.GetError() ? 0x0002 : 0);
    m_stream->WriteUInt16(object.GetField());
    m_stream->WriteUInt16(uint16_t(object.GetFunction()));
    m_stream->WriteUInt16(object.GetPairCount());
    EndRecord();
}

void XlParserVisitor::Visit(XlSxSelect& object) {
    BeginRecord();
    object.SetValue1(m_stream->ReadUInt16());
    object.SetValue2(m_stream->ReadUInt16());
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxSelect& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.GetValue1());
    m_stream->WriteUInt16(object.GetValue2());
    const uint8_t zeros[kSxSelectReserved] = {};
    WriteBytes(zeros, kSxSelectReserved);
    EndRecord();
}

void XlParserVisitor::Visit(XlSxPair& object) {
    BeginRecord();
    object.SetField(m_stream->ReadUInt16());
    object.SetCacheIndex(m_stream->ReadUInt16());
    m_stream->ReadUInt16();
    const uint16_t flags = m_stream->ReadUInt16();
    object.SetFlag0(flags & 0x0001);
    object.SetFlag3(flags & 0x0008);
    object.SetFlag4(flags & 0x0010);
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxPair& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.GetField());
    m_stream->WriteUInt16(object.GetCacheIndex());
    m_stream->WriteUInt16(0);
    m_stream->WriteUInt16(uint16_t((object.GetFlag0() ? 0x0001 : 0) | (object.GetFlag3() ? 0x0008 : 0) |
                                   (object.GetFlag4() ? 0x0010 : 0)));
    EndRecord();
}

void XlParserVisitor::Visit(XlSxFormat& object) {
    BeginRecord();
    object.SetApply(m_stream->ReadUInt16() & 1);
    object.SetRuleCount(m_stream->ReadUInt16());
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxFormat& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(uint16_t(object.GetApply() & 1));
    m_stream->WriteUInt16(object.GetRuleCount());
    EndRecord();
}

void XlParserVisitor::Visit(XlSxFormula& object) {
    BeginRecord();
    m_stream->ReadUInt16();
    object.SetField(m_stream->ReadUInt16());
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxFormula& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(0);
    m_stream->WriteUInt16(object.GetField());
    EndRecord();
}

void XlParserVisitor::Visit(XlSxRule& object) {
    BeginRecord();
    object.SetAxisPosition(m_stream->ReadUInt8());
    object.SetField(m_stream->ReadUInt8());
    const uint16_t flags = m_stream->ReadUInt16();
    object.SetFlag0(flags & 0x0001);
    object.SetFlag1(flags & 0x0002);
    object.SetFlag2(flags & 0x0004);
    object.SetFlag3(flags & 0x0008);
    object.SetRuleType(uint8_t((flags >> 4) & 0x0F));
    object.SetFlag9(flags & 0x0200);
    object.SetFlag10(flags & 0x0400);
    object.SetFlag11(flags & 0x0800);
    object.SetFlag12(flags & 0x1000);
    object.SetFlag13(flags & 0x2000);
    object.SetFlag14(flags & 0x4000);
    object.SetFlag15(flags & 0x8000);
    m_stream->ReadUInt16();
    object.SetFilterCount(m_stream->ReadUInt16());
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxRule& object) {
    BeginRecord(object);
    m_stream->WriteUInt8(object.GetAxisPosition());
    m_stream->WriteUInt8(object.GetField());
    m_stream->WriteUInt16(uint16_t(
        (object.GetFlag0() ? 0x0001 : 0) | (object.GetFlag1() ? 0x0002 : 0) | (object.GetFlag2() ? 0x0004 : 0) |
        (object.GetFlag3() ? 0x0008 : 0) | (object.GetRuleType() & 0x0F) << 4 | (object.GetFlag9() ? 0x0200 : 0) |
        (object.GetFlag10() ? 0x0400 : 0) | (object.GetFlag11() ? 0x0800 : 0) | (object.GetFlag12() ? 0x1000 : 0) |
        (object.GetFlag13() ? 0x2000 : 0) | (object.GetFlag14() ? 0x4000 : 0) | (object.GetFlag15() ? 0x8000 : 0)));
    m_stream->WriteUInt16(0);
    m_stream->WriteUInt16(object.GetFilterCount());
    EndRecord();
}

void XlParserVisitor::Visit(XlSxFilt& object) {
    BeginRecord();
    const uint16_t first = m_stream->ReadUInt16();
    object.SetFlag0(first & 0x0001);
    object.SetFlag1(first & 0x0002);
    object.SetFlag2(first & 0x0004);
    object.SetFlag3(first & 0x0008);
    object.SetBits6To15(first >> 6);
    object.SetField(m_stream->ReadUInt16() & 0x03FF);
    const uint16_t functions = m_stream->ReadUInt16();
    void (XlSxFilt::*const set[13])(bool) = {
        &XlSxFilt::SetFunction0, &XlSxFilt::SetFunction1, &XlSxFilt::SetFunction2,  &XlSxFilt::SetFunction3,
        &XlSxFilt::SetFunction4, &XlSxFilt::SetFunction5, &XlSxFilt::SetFunction6,  &XlSxFilt::SetFunction7,
        &XlSxFilt::SetFunction8, &XlSxFilt::SetFunction9, &XlSxFilt::SetFunction10, &XlSxFilt::SetFunction11,
        &XlSxFilt::SetFunction12};
    int bit = 0;
    for (auto setter : set) (object.*setter)(((functions >> bit++) & 1) != 0);
    object.SetItemCount(m_stream->ReadUInt16());
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxFilt& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(uint16_t((object.GetFlag0() ? 1 : 0) | (object.GetFlag1() ? 2 : 0) | (object.GetFlag2() ? 4 : 0) |
                                   (object.GetFlag3() ? 8 : 0) | (object.GetBits6To15() & 0x03FF) << 6));
    m_stream->WriteUInt16(uint16_t(object.GetField() & 0x03FF));
    const bool functions[13] = {object.GetFunction0(), object.GetFunction1(),  object.GetFunction2(),
                                object.GetFunction3(), object.GetFunction4(),  object.GetFunction5(),
                                object.GetFunction6(), object.GetFunction7(),  object.GetFunction8(),
                                object.GetFunction9(), object.GetFunction10(), object.GetFunction11(),
                                object.GetFunction12()};
    uint16_t word = 0;
    for (int bit = 0; bit < 13; ++bit)
        if (functions[bit]) word |= uint16_t(1u << bit);
    m_stream->WriteUInt16(word);
    m_stream->WriteUInt16(object.GetItemCount());
    EndRecord();
}

void XlParserVisitor::Visit(XlSxFmla& object) {
    BeginRecord();
    const uint16_t size = m_stream->ReadUInt16();
    object.nameCount = m_stream->ReadUInt16();
    object.SetFormula(nullptr, 0);
    // A formula longer than the record keeps what the record holds.
    const uint32_t n = std::min<uint32_t>(size, Left());
    if (n) {
        std::unique_ptr<uint8_t[]> block(new uint8_t[n]);
        ReadBytes(block.get(), n);
        object.SetFormula(block.release(), uint16_t(n));
    }
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxFmla& object) {
    BeginRecord(object);
    const uint16_t size = object.Formula() ? object.FormulaLength() : 0;
    m_stream->WriteUInt16(size);
    m_stream->WriteUInt16(object.nameCount);
    WriteBytes(object.Formula(), size);
    EndRecord();
}

void XlParserVisitor::Visit(XlSxVdEx& object) {
    BeginRecord();
    const uint32_t flags = m_stream->ReadUInt32();
    object.SetFlag0(flags & 0x0001);
    object.SetFlag1(flags & 0x0002);
    object.SetFlag2(flags & 0x0004);
    object.SetFlag3(flags & 0x0008);
    object.SetFlag4(flags & 0x0010);
    object.SetFlag7(flags & 0x0080);
    object.SetFlag9(flags & 0x0200);
    object.SetFlag10(flags & 0x0400);
    object.SetFlag11(flags & 0x0800);
    object.SetFlag12(flags & 0x1000);
    object.SetFlag13(flags & 0x2000);
    object.SetOtherFlags(flags & ~kSxVdExNamedFlags);
    if (object.Length() > kSxVdExShort) {
        object.SetSkippedByte(m_stream->ReadUInt8());
        object.SetAutoShowCount(m_stream->ReadUInt8());
    }
    object.SetAutoSortField(m_stream->ReadUInt16());
    object.SetAutoShowField(m_stream->ReadUInt16());
    object.SetNumberFormat(m_stream->ReadUInt16());
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxVdEx& object) {
    BeginRecord(object);
    m_stream->WriteUInt32(uint32_t(
        (object.GetFlag0() ? 0x0001 : 0) | (object.GetFlag1() ? 0x0002 : 0) | (object.GetFlag2() ? 0x0004 : 0) |
        (object.GetFlag3() ? 0x0008 : 0) | (object.GetFlag4() ? 0x0010 : 0) | (object.GetFlag7() ? 0x0080 : 0) |
        (object.GetFlag9() ? 0x0200 : 0) | (object.GetFlag10() ? 0x0400 : 0) | (object.GetFlag11() ? 0x0800 : 0) |
        (object.GetFlag12() ? 0x1000 : 0) | (object.GetFlag13() ? 0x2000 : 0) |
        (object.GetOtherFlags() & ~kSxVdExNamedFlags)));
    if (object.Length() > kSxVdExShort) {
        m_stream->WriteUInt8(object.GetSkippedByte());
        m_stream->WriteUInt8(object.GetAutoShowCount());
    }
    m_stream->WriteUInt16(object.GetAutoSortField());
    m_stream->WriteUInt16(object.GetAutoShowField());
    m_stream->WriteUInt16(object.GetNumberFormat());
    // The bytes after the known fields are written as zeros up to the held length.
    const uint32_t written = m_stream->Tell() - (m_recordStart + 4);
    const uint32_t held = uint32_t(std::min<int32_t>(std::max(object.Length(), 0), int32_t(kXlMaxRecordPayload)));
    for (uint32_t i = written; i < held; ++i) m_stream->WriteUInt8(0);
    EndRecord();
}

void XlParserVisitor::Visit(XlSxEx& object) {
    BeginRecord();
    object.formatCount = m_stream->ReadUInt16();
    object.lengths[0] = m_stream->ReadInt16();
    object.lengths[1] = m_stream->ReadInt16();
    object.lengths[2] = m_stream->ReadInt16();
    object.selectCount = m_stream->ReadUInt16();
    object.pageRows = m_stream->ReadUInt16();
    object.pageColumns = m_stream->ReadUInt16();
    const uint16_t page = m_stream->ReadUInt16();
    object.acrossPage = page & 1;
    object.pageWrap = uint8_t((page >> 1) & 0x0F);
    object.pageHighBits = uint16_t(page & 0xFFE0);
    const uint16_t options = m_stream->ReadUInt16();
    for (int bit = 0; bit < 8; ++bit) object.options[bit] = (options >> bit) & 1;
    object.optionHighBits = uint8_t(options >> 8);
    object.lengths[3] = m_stream->ReadInt16();
    object.lengths[4] = m_stream->ReadInt16();
    object.lengths[5] = m_stream->ReadInt16();
    for (int i = 0; i < XlSxEx::kStrings; ++i) object.SetString(i, nullptr);
    if (XlSxEx::HasStrings(object.Length()))
        for (int i = 0; i < XlSxEx::kStrings; ++i) object.SetString(i, ReadCounted(*this, object.lengths[i]));
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSxEx& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.formatCount);
    for (int i = 0; i < 3; ++i) m_stream->WriteInt16(object.lengths[i]);
    m_stream->WriteUInt16(object.selectCount);
    m_stream->WriteUInt16(object.pageRows);
    m_stream->WriteUInt16(object.pageColumns);
    m_stream->WriteUInt16(
        uint16_t((object.acrossPage ? 1 : 0) | (object.pageWrap & 0x0F) << 1 | (object.pageHighBits & 0xFFE0)));
    uint16_t options = uint16_t(object.optionHighBits << 8);
    for (int bit = 0; bit < 8; ++bit)
        if (object.options[bit]) options |= uint16_t(1u << bit);
    m_stream->WriteUInt16(options);
    for (int i = 3; i < 6; ++i) m_stream->WriteInt16(object.lengths[i]);
    uint32_t limit = RecordLimit();
    for (int i = 0; i < XlSxEx::kStrings; ++i)
        if (object.String(i)) WriteXLUnicodeString(*object.String(i), limit, CountWidth::None);
    EndRecord();
}
