// Pivot option and cache description payloads written back as they came: the
// upper bits of SXEX's page layout and option words, and SXDB's creator name,
// which may be absent (0xFFFF), empty with its flags byte, or present.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "tests/sheet/xls/XlPayloadRoundTrip.h"

using namespace xlspayload;
using xlstest::Bytes;

namespace {

// SXEX without strings: 24 bytes with the page layout and option words given.
Bytes ViewOptions(uint16_t page, uint16_t options) {
    return Bytes().u16(0).u16(0xFFFF).u16(0xFFFF).u16(0xFFFF).u16(0).u16(0).u16(0).u16(page).u16(options).u16(0xFFFF).u16(
        0xFFFF).u16(0xFFFF);
}

TEST(XlPivotKeptBits, ViewOptionWordsComeBackWhole) {
    struct Case {
        uint16_t page, options;
        bool across;
        uint8_t wrap;
    };
    const std::vector<Case> cases = {
        {0x0200, 0x004F, false, 0},   // as another office suite writes it
        {0xFFFF, 0xFFFF, true, 15},   // every bit
        {0x001F, 0x00FF, true, 15},   // only the bits with names
        {0x0020, 0x0100, false, 0},   // the lowest bit above each named part
        {0x0000, 0x0000, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + " " + std::to_string(c.options));
        const std::vector<uint8_t> record = Record(XlSxEx::kRecordNumber, ViewOptions(c.page, c.options));
        Parsed p = Parse<XlSxEx>(record);
        const XlSxEx& ex = As<XlSxEx>(p);
        EXPECT_EQ(ex.acrossPage, c.across);
        EXPECT_EQ(ex.pageWrap, c.wrap);
        EXPECT_EQ(ex.options[0], (c.options & 1) != 0);
        EXPECT_EQ(ex.String(0), nullptr);
        EXPECT_EQ(Write(*p.record), record);
    }
}

// The fields of an SXDB record before its creator name: count, stream, flags,
// unused word, fields, fields with formulas, used records (written as 0), type.
Bytes CacheHead(uint16_t nameCount) {
    return Bytes().u32(8).u16(1).u16(0x0021).u16(0x1FFF).u16(3).u16(3).u16(0).u16(1).u16(nameCount);
}

TEST(XlPivotKeptBits, CacheCreatorNameInItsThreeForms) {
    struct Case {
        const char* what;
        Bytes payload;
        bool named;
        std::u16string name;
    };
    const std::vector<Case> cases = {
        {"none", CacheHead(0xFFFF), false, u""},
        {"count 0 without a flags byte", CacheHead(0), false, u""},
        {"empty, with its flags byte", CacheHead(0).u8(0), true, u""},
        {"a name", CacheHead(3).u8(0).str8("Ann"), true, u"Ann"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> record = Record(XlSxDB::kRecordNumber, c.payload);
        Parsed p = Parse<XlSxDB>(record);
        EXPECT_EQ(p.endPosition, record.size());
        const XlSxDB& db = As<XlSxDB>(p);
        EXPECT_EQ(db.recordCount, 8);
        ASSERT_EQ(db.Name() != nullptr, c.named);
        if (c.named) EXPECT_EQ(db.Name()->ToU16(), c.name);
        EXPECT_EQ(Write(*p.record), record);
    }
}

}  // namespace
