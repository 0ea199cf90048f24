// Records whose item count announces more items than the record holds: the
// parser visitor reads only the whole items inside the record, never the bytes
// of the record after it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlCellRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlColumns.h"
#include "RXF_Excel/src/XlObjectModel/XlLinks.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "RXF_Excel/src/XlObjectModel/XlString.h"
#include "tests/sheet/xls/XlPayloadRoundTrip.h"

using xlstest::Bytes;

namespace {

// The record read after each case's record: its header bytes are what a visit
// reading past its record would take for a further item.
Bytes Next() { return Bytes().record(0x0201, Bytes().u16(0x7777).u16(0x7777).u16(0x7777)); }

struct Case {
    std::string name;
    uint16_t number;
    Bytes payload;
    std::function<void(const std::vector<uint8_t>&)> parseAndCheck;
};

template <class T>
std::function<void(const std::vector<uint8_t>&)> Check(std::function<void(const T&)> check) {
    return [check](const std::vector<uint8_t>& bytes) {
        xlspayload::Parsed p = xlspayload::Parse<T>(bytes);
        check(xlspayload::As<T>(p));
    };
}

std::vector<Case> Cases() {
    std::vector<Case> c;
    // Five ranges announced, two held, six stray bytes: the room counted with the
    // count's own two bytes would make a third range of them and the next header.
    Bytes merge = Bytes().u16(5);
    merge.u16(1).u16(2).u16(3).u16(4).u16(10).u16(20).u16(5).u16(6);
    merge.u16(0xAAAA).u16(0xAAAA).u16(0xAAAA);
    c.push_back({"merged cells", 0x00E5, merge, Check<XlMerge>([](const XlMerge& m) {
                     ASSERT_EQ(m.RefCount(), 2u);
                     EXPECT_EQ(m.GetRef(1)->firstRow, 10);
                     EXPECT_EQ(m.GetRef(1)->lastColumn, 6);
                 })});
    // Ten runs announced, one held, two stray bytes.
    Bytes rich = Bytes().u16(3).u16(1).u16(15).u16(2).u8(0).str8("ab");
    rich.u16(10).u16(1).u16(5).u16(0xBBBB);
    c.push_back({"rich text runs", 0x00D6, rich, Check<XlRString>([](const XlRString& r) {
                     ASSERT_NE(r.String(), nullptr);
                     EXPECT_EQ(r.String()->ToU16(), u"ab");
                     ASSERT_EQ(r.String()->RunCount(), 1u);
                     EXPECT_EQ(r.String()->Run(0).font, 5);
                 })});
    // Nine references announced, one held, four stray bytes.
    Bytes xti = Bytes().u16(9).u16(0).u16(1).u16(2).u16(0xCCCC).u16(0xCCCC);
    c.push_back({"external sheet references", 0x0017, xti, Check<XlExternSheet>([](const XlExternSheet& e) {
                     ASSERT_EQ(e.XtiCount(), 1u);
                     EXPECT_EQ(e.GetXti(0)->lastSheet, 2);
                 })});
    // A count that fits reads every item.
    Bytes two = Bytes().u16(2).u16(0).u16(1).u16(2).u16(1).u16(3).u16(4);
    c.push_back({"external sheet references that fit", 0x0017, two, Check<XlExternSheet>([](const XlExternSheet& e) {
                     ASSERT_EQ(e.XtiCount(), 2u);
                     EXPECT_EQ(e.GetXti(1)->lastSheet, 4);
                 })});
    return c;
}

TEST(XlAnnouncedCounts, OnlyTheItemsTheRecordHoldsAreRead) {
    xlstest::InstallDefaultFileOps();
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Bytes bytes = Bytes().record(c.number, c.payload);
        const Bytes next = Next();
        bytes.b.insert(bytes.b.end(), next.b.begin(), next.b.end());
        c.parseAndCheck(bytes.b);
    }
}

}  // namespace
