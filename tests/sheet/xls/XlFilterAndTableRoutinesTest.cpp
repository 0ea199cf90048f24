// The parser's routines that the autofilter and table records share, called
// directly inside a record: the filter body, one table column and a column's
// value block, with the fields each keeps and where each leaves the stream.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlSortFilter.h"
#include "RXF_Excel/src/XlObjectModel/XlTableFeatures.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "sheet/xls/XlParserVisitor.h"
#include "tests/sheet/xls/XlsTestSupport.h"

using xlstest::Bytes;

namespace {

constexpr uint16_t kEof = 0x000A;

// A parser standing inside the payload of the first record of the bytes (a
// record of this number around payload, then an EOF).
struct InsideRecord {
    InsideRecord(uint16_t number, const Bytes& payload) {
        data = Bytes().record(number, payload).record(kEof, Bytes()).b;
        buffer = data.data();
        stream.reset(SsrwOOMemoryStream::Create(buffer, uint32_t(data.size())));
        parser = std::make_unique<XlParserVisitor>(stream.get());
        XlHeader h;
        parser->ReadHeader(h, XlVersion::Biff8);
        header = h;
        parser->BeginRecord();
    }
    uint32_t Position() const { return stream->Tell(); }
    std::vector<uint8_t> data;
    uint8_t* buffer = nullptr;
    std::unique_ptr<SsrwOOMemoryStream> stream;
    std::unique_ptr<XlParserVisitor> parser;
    XlHeader header;
};

Bytes& Text(Bytes& b, const std::string& s) { return b.u16(uint32_t(s.size())).u8(0).str8(s); }
Bytes& WideText(Bytes& b, const std::u16string& s) {
    b.u16(uint32_t(s.size())).u8(1);
    for (char16_t c : s) b.u16(c);
    return b;
}
Bytes& Double(Bytes& b, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return b.u32(uint32_t(bits)).u32(uint32_t(bits >> 32));
}

// --- the filter body ----------------------------------------------------------------------

TEST(XlFilterBodyReading, ConditionsOptionsAndTexts) {
    struct Case {
        const char* name;
        Bytes body;
        uint16_t column;
        uint8_t joinedByOr, firstSimple, secondSimple, topN, top, percent;
        uint16_t n;
        int32_t firstType, secondType;
        std::u16string firstText, secondText;  // empty: no text held
        double secondNumber;
    };
    Bytes twoTexts;
    twoTexts.u16(4).u16(0x0001 | 0x0004 | 0x0008 | 0x0002);  // bit 1 is not kept
    twoTexts.u8(6).u8(2).u32(0).u8(2).u8(0).u16(0);
    twoTexts.u8(6).u8(5).u32(0).u8(3).u8(0).u16(0);
    twoTexts.u8(0).str8("ab").u8(1).u16(u'x').u16(0x00E9).u16(u'z');
    Bytes topTen;
    topTen.u16(0).u16(uint16_t(511 << 7 | 0x0070));
    topTen.u8(4).u8(6);
    Double(topTen, 0.0);
    topTen.u8(2).u8(4).u32(0x3FF80000).u32(0);  // 1.5 as an RK number
    Bytes secondTextOnly;
    secondTextOnly.u16(1).u16(0);
    secondTextOnly.u8(8).u8(2).u8(1).u8(7).u32(0).u16(0);  // an error value, no text
    secondTextOnly.u8(6).u8(2).u32(0).u8(1).u8(0).u16(0).u8(0).str8("q");
    const Case cases[] = {
        {"two texts in condition order", twoTexts, 4, 1, 1, 1, 0, 0, 0, 0, 6, 6, u"ab", u"x\u00E9z", 0.0},
        {"top 511 percent, no texts", topTen, 0, 0, 0, 0, 1, 1, 1, 511, 4, 2, u"", u"", 1.5},
        {"only the second condition has a text", secondTextOnly, 1, 0, 0, 0, 0, 0, 0, 0, 8, 6, u"", u"q", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes payload = c.body;
        payload.u8(0xEE).u8(0xEE);  // bytes of the record after the body
        InsideRecord r(0x009E, payload);
        XlAutoFilterData filter;
        r.parser->ReadAutoFilterBody(filter);
        EXPECT_EQ(r.Position(), 4 + c.body.b.size());
        EXPECT_EQ(filter.column, c.column);
        EXPECT_EQ(filter.joinedByOr, c.joinedByOr);
        EXPECT_EQ(filter.firstSimple, c.firstSimple);
        EXPECT_EQ(filter.secondSimple, c.secondSimple);
        EXPECT_EQ(filter.topN, c.topN);
        EXPECT_EQ(filter.top, c.top);
        EXPECT_EQ(filter.percent, c.percent);
        EXPECT_EQ(filter.n, c.n);
        ASSERT_NE(filter.FirstCondition(), nullptr);
        ASSERT_NE(filter.SecondCondition(), nullptr);
        EXPECT_EQ(filter.FirstCondition()->type, c.firstType);
        EXPECT_EQ(filter.SecondCondition()->type, c.secondType);
        const XlDoper* conditions[2] = {filter.FirstCondition(), filter.SecondCondition()};
        const std::u16string* texts[2] = {&c.firstText, &c.secondText};
        for (int i = 0; i < 2; ++i) {
            if (texts[i]->empty()) {
                EXPECT_EQ(conditions[i]->String(), nullptr) << i;
            } else {
                ASSERT_NE(conditions[i]->String(), nullptr) << i;
                EXPECT_EQ(conditions[i]->String()->ToU16(), *texts[i]);
            }
        }
        if (c.secondType == 2) EXPECT_EQ(filter.SecondCondition()->number, 1.5);
    }
}

// A body read again replaces both conditions and their texts.
TEST(XlFilterBodyReading, ReadingAgainReplacesTheConditions) {
    Bytes body;
    body.u16(3).u16(0).u8(6).u8(2).u32(0).u8(1).u8(0).u16(0).u8(0).u8(0).u32(0).u32(0).u8(0).str8("a");
    XlAutoFilterData filter;
    for (int i = 0; i < 2; ++i) {
        InsideRecord r(0x009E, body);
        r.parser->ReadAutoFilterBody(filter);
        EXPECT_EQ(r.parser->Left(), 0u);
    }
    ASSERT_NE(filter.FirstCondition()->String(), nullptr);
    EXPECT_EQ(filter.FirstCondition()->String()->ToU16(), u"a");
    EXPECT_EQ(filter.SecondCondition()->String(), nullptr);
}

// --- one table column ------------------------------------------------------------------------

// The fixed head of a column: v, the data type, the totals function, options and
// the size of the block skipped after the names.
Bytes ColumnHead(uint16_t v, int32_t kind, int32_t totals, uint32_t options, uint32_t skipped) {
    Bytes b;
    b.u16(0xAAAA).u16(v).u32(uint32_t(kind)).u32(0xBBBBBBBB).u32(uint32_t(totals)).u32(0xCCCCCCCC);
    if (v != 0) b.u32(0xDDDDDDDD);
    b.u32(0xEEEEEEEE).u32(options).u32(skipped).u32(0xFFFFFFFF);
    return b;
}

TEST(XlTableColumnReading, FieldsInTheirOrder) {
    struct Case {
        const char* name;
        bool headerRow;
        Bytes column;
        int32_t totals;
        std::u16string fieldName, caption, xmlMap;
        bool autoFilter;
        std::u16string filterText;
    };
    Bytes plain = ColumnHead(0, 0, 1, 0, 0);
    Text(plain, "Name");
    Text(plain, "Caption");
    Bytes longHead = ColumnHead(1, 0, 9, 0, 3);  // v not 0: four more bytes; then 3 bytes skipped
    WideText(longHead, u"\u00C4mt");
    Text(longHead, "Amt");
    longHead.u8(1).u8(2).u8(3);
    Bytes noHeaderRow = ColumnHead(0, 0, 0, 0, 0);
    Text(noHeaderRow, "Only");
    Bytes emptyFilter = ColumnHead(0, 0, 0, 0x01, 0);
    Text(emptyFilter, "F");
    emptyFilter.u32(0).u16(0);  // a filter of size 0: no body
    Bytes filterAndMap = ColumnHead(0, 0, 2, 0x01 | 0x04, 0);
    Text(filterAndMap, "G");
    Text(filterAndMap, "G");
    filterAndMap.u32(25).u16(0);
    filterAndMap.u16(7).u16(0).u8(6).u8(2).u32(0).u8(2).u8(0).u16(0).u8(0).u8(0).u32(0).u32(0).u8(0).str8("hi");
    for (int i = 0; i < 10; ++i) filterAndMap.u8(0x11);
    Text(filterAndMap, "/a/b");
    const Case cases[] = {
        {"names only", true, plain, 1, u"Name", u"Caption", u"", false, u""},
        {"long head and skipped block", true, longHead, 9, u"\u00C4mt", u"Amt", u"", false, u""},
        {"no caption without a header row", false, noHeaderRow, 0, u"Only", u"", u"", false, u""},
        {"empty filter", false, emptyFilter, 0, u"F", u"", u"", true, u""},
        {"filter and XML map", true, filterAndMap, 2, u"G", u"G", u"/a/b", true, u"hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes payload = c.column;
        payload.u32(0x12345678);  // the next column's first bytes
        InsideRecord r(0x0872, payload);
        XlList table(r.header);
        table.hasHeaderRow = c.headerRow ? 1 : 0;
        r.parser->ReadTableColumn(table);
        EXPECT_EQ(r.Position(), 4 + c.column.b.size());
        ASSERT_EQ(table.ColumnCount(), 1u);
        XlListColumn& column = *table.GetColumn(0);
        EXPECT_EQ(column.totalsFunction, c.totals);
        EXPECT_EQ(column.field.dataType, 0);
        EXPECT_EQ(column.fieldName.ToU16(), c.fieldName);
        EXPECT_EQ(column.caption.ToU16(), c.caption);
        EXPECT_EQ(column.hasAutoFilter, c.autoFilter ? 1 : 0);
        EXPECT_EQ(column.hasXmlMap, c.xmlMap.empty() ? 0 : 1);
        if (!c.xmlMap.empty()) EXPECT_EQ(column.GetXmlMap().ToU16(), c.xmlMap);
        if (c.autoFilter) {
            XlAutoFilterData& filter = column.GetAutoFilter();
            if (c.filterText.empty()) {
                EXPECT_EQ(filter.FirstCondition(), nullptr);
            } else {
                EXPECT_EQ(filter.column, 7);
                ASSERT_NE(filter.FirstCondition(), nullptr);
                ASSERT_NE(filter.FirstCondition()->String(), nullptr);
                EXPECT_EQ(filter.FirstCondition()->String()->ToU16(), c.filterText);
            }
        } else {
            EXPECT_THROW(column.GetAutoFilter(), CsException);
        }
    }
}

// Columns are appended in the order they are read; a column with a data type
// reads its value block before its XML map.
TEST(XlTableColumnReading, ColumnsAppendInOrderWithTheirValueBlock) {
    Bytes payload = ColumnHead(0, 0, 0, 0, 0);
    Text(payload, "A");
    Text(payload, "A");
    Bytes second = ColumnHead(0, 2, 0, 0x04, 0);
    Text(second, "B");
    Text(second, "B");
    second.u32(0).u32(2).u32(1).u32(0x08);  // two decimal places, any type, a default
    Double(second, 2.5).u32(0);
    for (int i = 0; i < 10; ++i) second.u8(0);
    Text(second, "m");
    payload.raw(second.b);
    InsideRecord r(0x0872, payload);
    XlList table(r.header);
    table.hasHeaderRow = 1;
    r.parser->ReadTableColumn(table);
    r.parser->ReadTableColumn(table);
    EXPECT_EQ(r.parser->Left(), 0u);
    ASSERT_EQ(table.ColumnCount(), 2u);
    EXPECT_EQ(table.GetColumn(0)->fieldName.ToU16(), u"A");
    XlListColumn& b = *table.GetColumn(1);
    EXPECT_EQ(b.fieldName.ToU16(), u"B");
    EXPECT_EQ(b.field.GetDecimalPlaces(), 2);
    EXPECT_EQ(b.field.GetDefaultNumber(), 2.5);
    EXPECT_EQ(b.GetXmlMap().ToU16(), u"m");
}

TEST(XlTableColumnReading, ATableGivenNoColumnIsABadRecord) {
    XlList table(XlHeader(XlList::kRecordNumber, 0, XlVersion::Biff8));
    try {
        table.AddColumn(nullptr);
        ADD_FAILURE() << "no error";
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, CsError::OutOfRange);
    }
}

// --- a column's value block -------------------------------------------------------------------

TEST(XlTableColumnValueReading, OptionsFormulaAndDefaultByDataType) {
    struct Case {
        const char* name;
        int32_t kind;
        Bytes block;
        // What the field keeps (checked only where its data type has it).
        int32_t decimals;
        bool numberOnly, anyType, currency, notText, hasDefault, hasFormula;
        std::u16string formula, defaultText;
        double defaultNumber;
        bool defaultBoolean;
    };
    auto head = [](uint32_t first, uint32_t second, uint32_t third) {
        return Bytes().u32(0x99999999).u32(first).u32(second).u32(third);
    };
    Bytes text = head(0, 1, 0x08 | 0x10);
    text.raw(std::vector<uint8_t>(7, 0x77));
    Text(text, "=A1");
    Text(text, "none");
    text.u32(0);
    Bytes textLongHead = head(1u << 9, 0, 0x10);
    textLongHead.raw(std::vector<uint8_t>(13, 0x77));
    WideText(textLongHead, u"=B\u00E9");
    textLongHead.u32(0);
    Bytes number = head(3 | 1u << 23, 1, 0x02 | 0x04 | 0x08);
    Double(number, -4.25).u32(0);
    Bytes manyDecimals = head(200, 0, 0);
    manyDecimals.u32(0);
    Bytes boolean = head(0, 0, 0x08);
    boolean.u32(7).u32(0);
    Bytes date = head(0, 0, 0x08 | 0x10);
    date.raw(std::vector<uint8_t>(7, 0));
    Text(date, "=TODAY()");
    Double(date, 45000.5).u32(0);
    Bytes choice = head(0xFF, 1, 0x1E);  // formula bit set, but a choice field has no formula
    Text(choice, "red");
    choice.u32(0);
    const Case cases[] = {
        {"text with formula and default", 1, text, 0, false, true, false, false, true, true, u"=A1", u"none", 0, false},
        {"formula after the longer head", 1, textLongHead, 0, false, false, false, false, false, true, u"=B\u00E9", u"", 0,
         false},
        {"number", 2, number, 3, true, true, true, true, true, false, u"", u"", -4.25, false},
        {"decimal places beyond 30 keep 30", 6, manyDecimals, 30, false, false, false, false, false, false, u"", u"", 0,
         false},
        {"boolean default", 3, boolean, 0, false, false, false, false, true, false, u"", u"", 0, true},
        {"date with formula and default", 4, date, 0, false, false, false, false, true, true, u"=TODAY()", u"", 45000.5,
         false},
        {"choice", 8, choice, 0, false, true, false, true, true, false, u"", u"red", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes payload = c.block;
        payload.u16(0x4242);
        InsideRecord r(0x0872, payload);
        XlListColumn column;
        column.field.dataType = c.kind;
        r.parser->ReadTableColumnValue(column);
        EXPECT_EQ(r.Position(), 4 + c.block.b.size());
        const XlListFieldInfo& f = column.field;
        auto is = [&](std::initializer_list<int32_t> kinds) {
            for (int32_t k : kinds)
                if (k == c.kind) return true;
            return false;
        };
        if (is({2, 6})) {
            EXPECT_EQ(f.GetDecimalPlaces(), c.decimals);
            EXPECT_EQ(f.GetNumberCurrencyFlag(), c.currency);
        }
        if (is({2})) EXPECT_EQ(f.GetNumberOnly(), c.numberOnly);
        EXPECT_EQ(f.GetAnyTypeFlag(), c.anyType);
        if (c.kind != 1) EXPECT_EQ(f.GetNotTextFlag(), c.notText);
        EXPECT_EQ(f.GetHasDefault(), c.hasDefault);
        if (is({1, 2, 3, 4, 6})) {
            EXPECT_EQ(f.GetHasFormula(), c.hasFormula);
            if (c.hasFormula) EXPECT_EQ(column.field.Formula().ToU16(), c.formula);
        }
        if (c.hasDefault) {
            if (is({1, 8, 11})) EXPECT_EQ(column.field.DefaultText().ToU16(), c.defaultText);
            else if (is({3})) EXPECT_EQ(f.GetDefaultBoolean(), c.defaultBoolean);
            else EXPECT_EQ(f.GetDefaultNumber(), c.defaultNumber);
        }
    }
}

}  // namespace
