// Payloads of a worksheet's last sort, its autofilter records (the filter's
// column count, the filter-mode marker and one record per filtered column with
// its two conditions), its data tables, and its table features, which are read
// with their columns but never written back.
#include <algorithm>
#include <memory>

#include "RXF_Excel/src/XlObjectModel/XlFormulaRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlSortFilter.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "RXF_Excel/src/XlObjectModel/XlTableFeatures.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlParserVisitor.h"
#include "sheet/xls/XlWriterVisitor.h"

namespace {

constexpr uint8_t kNoThirdKey = 0x3F;

uint8_t KeyLength(const XlString* key) { return key ? uint8_t(std::min<uint32_t>(key->CharCount(), 0xFF)) : 0; }

}  // namespace

// The filter body shared by AUTOFILTER and the columns of a table: the column,
// its option word, two conditions, and the text of each condition that has one.
void XlParserVisitor::ReadAutoFilterBody(XlAutoFilterData& filter) {
    filter.column = m_stream->ReadUInt16();
    const uint16_t options = m_stream->ReadUInt16();
    filter.joinedByOr = options & 0x0001;
    filter.firstSimple = (options >> 2) & 1;
    filter.secondSimple = (options >> 3) & 1;
    filter.topN = (options >> 4) & 1;
    filter.top = (options >> 5) & 1;
    filter.percent = (options >> 6) & 1;
    filter.n = options >> 7;
    auto first = std::make_unique<XlDoper>();
    Visit(*first);
    auto second = std::make_unique<XlDoper>();
    Visit(*second);
    for (XlDoper* d : {first.get(), second.get()}) {
        d->SetString(nullptr);
        if (d->stringLength != 0 && Left() > 0) d->SetString(ReadUnicodeStringNoCch(d->stringLength));
    }
    filter.SetFirstCondition(first.release());
    filter.SetSecondCondition(second.release());
}

// --- sort -------------------------------------------------------------------------------

void XlParserVisitor::Visit(XlSort& object) {
    BeginRecord();
    const uint16_t flags = m_stream->ReadUInt16();
    object.byColumns = flags & 1;
    object.key1Descending = (flags >> 1) & 1;
    object.key2Descending = (flags >> 2) & 1;
    object.key3Descending = (flags >> 3) & 1;
    object.caseSensitive = (flags >> 4) & 1;
    object.customOrder = (flags >> 5) & 0x1F;
    object.alternateMethod = (flags >> 10) & 1;
    object.key1Length = m_stream->ReadUInt8();
    object.key2Length = m_stream->ReadUInt8();
    object.key3Length = m_stream->ReadUInt8();
    auto readKey = [&](uint8_t length) -> XlString* {
        if (length == 0 || Left() == 0) return nullptr;
        return object.Version() == XlVersion::Biff8 ? ReadUnicodeStringNoCch(length) : ReadCodePageText(length);
    };
    object.SetKey1(readKey(object.key1Length));
    object.SetKey2(readKey(object.key2Length));
    object.SetKey3(readKey(object.key3Length));
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlSort& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(uint16_t((object.byColumns ? 0x0001 : 0) | (object.key1Descending ? 0x0002 : 0) |
                                   (object.key2Descending ? 0x0004 : 0) | (object.key3Descending ? 0x0008 : 0) |
                                   (object.caseSensitive ? 0x0010 : 0) | (object.customOrder & 0x1F) << 5 |
                                   (object.alternateMethod ? 0x0400 : 0)));
    const XlString* keys[3] = {object.Key1(), object.Key2(), object.Key3()};
    for (const XlString* k : keys) m_stream->WriteUInt8(KeyLength(k));
    uint32_t limit = RecordLimit();
    for (const XlString* k : keys)
        if (KeyLength(k)) WriteXLUnicodeString(*k, limit, CountWidth::None);
    if (!KeyLength(keys[2])) m_stream->WriteUInt8(kNoThirdKey);
    EndRecord();
}

// --- autofilter -----------------------------------------------------------------------------

void XlParserVisitor::Visit(XlAutoFilterInfo& object) {
    BeginRecord();
    object.SetArrowCount(m_stream->ReadUInt16());
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlAutoFilterInfo& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.GetArrowCount());
    EndRecord();
}

void XlParserVisitor::Visit(XlFilterMode& object) {
    BeginRecord();
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlFilterMode& object) {
    BeginRecord(object.RecordNumber(), 0);
    EndRecord();
}

void XlParserVisitor::Visit(XlAutoFilter& object) {
    BeginRecord();
    ReadAutoFilterBody(object);
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlAutoFilter& object) {
    BeginRecord(object);
    m_stream->WriteUInt16(object.column);
    m_stream->WriteUInt16(uint16_t((object.joinedByOr ? 0x0001 : 0) | (object.firstSimple ? 0x0004 : 0) |
                                   (object.secondSimple ? 0x0008 : 0) | (object.topN ? 0x0010 : 0) |
                                   (object.top ? 0x0020 : 0) | (object.percent ? 0x0040 : 0) |
                                   (object.n & 0x01FF) << 7));
    XlDoper none1, none2;
    XlDoper& first = object.FirstCondition() ? *object.FirstCondition() : none1;
    XlDoper& second = object.SecondCondition() ? *object.SecondCondition() : none2;
    Visit(first);
    Visit(second);
    uint32_t limit = RecordLimit();
    for (XlDoper* d : {&first, &second})
        if (d->stringLength != 0 && d->String()) WriteXLUnicodeString(*d->String(), limit, CountWidth::None);
    EndRecord();
}

// --- data tables ----------------------------------------------------------------------------

void XlParserVisitor::Visit(XlTable& object) {
    BeginRecord();
    object.range.shortColumns = true;
    Visit(object.range);
    const uint16_t flags = m_stream->ReadUInt16();
    object.alwaysCalc = flags & 1;
    object.calcOnOpen = (flags >> 1) & 1;
    object.rowInput = (flags >> 2) & 1;
    object.twoInput = (flags >> 3) & 1;
    object.rowInputRow = m_stream->ReadUInt16();
    object.rowInputColumn = m_stream->ReadUInt16();
    object.columnInputRow = m_stream->ReadUInt16();
    object.columnInputColumn = m_stream->ReadUInt16();
    EndRecord(object);
}

void XlWriterVisitor::Visit(XlTable& object) {
    BeginRecord(object);
    XlRef range = object.range;
    range.shortColumns = true;
    Visit(range);
    m_stream->WriteUInt16(uint16_t((object.alwaysCalc ? 1 : 0) | (object.calcOnOpen ? 2 : 0) |
                                   (object.rowInput ? 4 : 0) | (object.twoInput ? 8 : 0)));
    m_stream->WriteUInt16(object.rowInputRow);
    m_stream->WriteUInt16(object.rowInputColumn);
    m_stream->WriteUInt16(object.columnInputRow);
    m_stream->WriteUInt16(object.columnInputColumn);
    EndRecord();
}

// --- table features ----------------------------------------------------------------------

namespace {

constexpr uint32_t kFeatureTableHead = 4;
constexpr uint32_t kFeatureBeforeHeaderRow = 31;
constexpr uint32_t kFeatureBeforeName = 48;
constexpr uint32_t kColumnAutoFilter = 0x01;
constexpr uint32_t kColumnXmlMap = 0x04;
constexpr uint32_t kValueLongHead = 1u << 9;
constexpr int32_t kMaxDecimalPlaces = 30;

void SkipAtMost(XlParserVisitor& v, uint32_t n) { v.Skip(std::min(n, v.Left())); }

// An XLUnicodeString copied into a text member.
void ReadInto(XlParserVisitor& v, XlString& into) {
    std::unique_ptr<XlString> s(v.ReadUnicodeString());
    into = *s;
}

}  // namespace

// The options, formula and default value of a column as a field of an external
// list; the field keeps only what its data type allows.
void XlParserVisitor::ReadTableColumnValue(XlListColumn& column) {
    XlListFieldInfo& field = column.field;
    const int32_t type = field.dataType;
    auto is = [type](std::initializer_list<int32_t> types) {
        return std::find(types.begin(), types.end(), type) != types.end();
    };
    Skip(4);
    const uint32_t first = m_stream->ReadUInt32();
    const uint32_t second = m_stream->ReadUInt32();
    const uint32_t third = m_stream->ReadUInt32();
    if (is({2, 6})) {
        field.SetDecimalPlaces(std::min<int32_t>(int32_t(first & 0xFF), kMaxDecimalPlaces));
        field.SetNumberCurrencyFlag((third >> 1) & 1);
    }
    if (is({2})) field.SetNumberOnly((first >> 23) & 1);
    if (type != 0) field.SetAnyTypeFlag(second & 1);
    if (type != 1) field.SetNotTextFlag((third >> 2) & 1);
    if (is({1, 2, 3, 4, 6, 8, 11})) field.SetHasDefault((third >> 3) & 1);
    if (is({1, 2, 3, 4, 6})) field.SetHasFormula((third >> 4) & 1);
    if (is({1, 2, 3, 4, 6}) && field.GetHasFormula()) {
        SkipAtMost(*this, (first & kValueLongHead) ? 13 : 7);
        ReadInto(*this, field.Formula());
    }
    if (is({1, 2, 3, 4, 6, 8, 11}) && field.GetHasDefault()) {
        if (is({1, 8, 11})) ReadInto(*this, field.DefaultText());
        else if (is({3})) field.SetDefaultBoolean(m_stream->ReadUInt32() != 0);
        else field.SetDefaultNumber(m_stream->ReadDouble());
    }
    SkipAtMost(*this, 4);
}

void XlParserVisitor::ReadTableColumn(XlList& table) {
    auto column = std::make_unique<XlListColumn>();
    Skip(2);
    const uint16_t variant = m_stream->ReadUInt16();
    column->field.dataType = m_stream->ReadInt32();
    Skip(4);
    column->totalsFunction = m_stream->ReadInt32();
    Skip(4);
    if (variant != 0) Skip(4);
    Skip(4);
    const uint32_t options = m_stream->ReadUInt32();
    column->hasAutoFilter = (options & kColumnAutoFilter) ? 1 : 0;
    column->hasXmlMap = (options & kColumnXmlMap) ? 1 : 0;
    const uint32_t skipped = m_stream->ReadUInt32();
    Skip(4);
    ReadInto(*this, column->fieldName);
    if (table.hasHeaderRow) ReadInto(*this, column->caption);
    SkipAtMost(*this, skipped);
    if (column->hasAutoFilter) {
        const uint32_t size = m_stream->ReadUInt32();
        Skip(2);
        if (size != 0) ReadAutoFilterBody(column->GetAutoFilter());
    }
    if (column->field.dataType != 0) ReadTableColumnValue(*column);
    if (column->hasXmlMap) {
        SkipAtMost(*this, 10);
        ReadInto(*this, column->GetXmlMap());
    }
    table.AddColumn(column.release());
}

void XlParserVisitor::Visit(XlList& object) {
    BeginRecord();
    Skip(kFeatureTableHead);
    object.range.shortColumns = false;
    Visit(object.range);
    Skip(kFeatureBeforeHeaderRow);
    object.hasHeaderRow = m_stream->ReadUInt32() & 1;
    object.hasTotalsRow = m_stream->ReadUInt32() & 1;
    Skip(kFeatureBeforeName);
    ReadInto(*this, object.name);
    const uint16_t columns = m_stream->ReadUInt16();
    ReadInto(*this, object.secondName);
    // Every column takes bytes of the record: a count beyond it ends with the record.
    for (uint16_t i = 0; i < columns && Left() > 0; ++i) ReadTableColumn(object);
    EndRecord(object);
}
