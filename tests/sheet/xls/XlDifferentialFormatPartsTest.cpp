// The alignment, border and pattern parts of a rule's differential format: each
// field in its bits, and the bits the parts do not keep written as zero.
#include <gtest/gtest.h>

#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlConditionalFormats.h"
#include "tests/sheet/xls/XlPayloadRoundTrip.h"

using namespace xlspayload;
using xlstest::Bytes;

namespace {

// A cell-value rule (greater than 5) whose format has the three parts; the bytes
// the parts do not keep are set in `read` and clear in `written`.
Bytes Rule(bool asRead) {
    const uint32_t diagonal = asRead ? 0xC000 : 0;
    Bytes b;
    b.u8(1).u8(5).u16(3).u16(0);
    b.u32(0x380003FF).u16(0x0000);  // alignment, borders and pattern follow
    // Alignment: centred, wrapped, vertically centred, 45 degrees, indent 2, shrink.
    b.u8(0x03 | 0x08 | 0x10 | (asRead ? 0x80 : 0)).u8(45).u16(0x02 | 0x10 | (asRead ? 0x60 : 0)).u32(0xFFFFFFFF);
    // Borders: styles 1 to 4; colours 8, 9, 10 and 12; diagonal colour and style dropped.
    b.u16(0x4321).u16(8 | 9 << 7 | diagonal).u32(10 | 12 << 7 | (asRead ? (5u << 14 | 1u << 21) : 0));
    // Pattern 17 in the top six bits; colours 11 and 64.
    b.u16(17 << 10 | (asRead ? 0x03FF : 0)).u16(11 | 64 << 7 | diagonal);
    b.u8(0x1E).u16(5);
    return b;
}

TEST(XlDifferentialFormatParts, AlignmentBordersAndPattern) {
    const Bytes read = Rule(true);
    Parsed p = Parse<XlCf>(Record(XlCf::kRecordNumber, read));
    EXPECT_EQ(p.endPosition, 4 + read.b.size());
    const XlCf& rule = As<XlCf>(p);
    ASSERT_NE(rule.DifferentialFormat(), nullptr);
    const XlDXf& format = *rule.DifferentialFormat();
    EXPECT_EQ(format.UserFormat(), nullptr);
    EXPECT_EQ(format.Font(), nullptr);
    EXPECT_EQ(format.Protection(), nullptr);

    ASSERT_NE(format.Alignment(), nullptr);
    const XlDXfAlign& a = *format.Alignment();
    EXPECT_EQ(a.horizontal, 3);
    EXPECT_EQ(a.wrap, 1);
    EXPECT_EQ(a.vertical, 1);
    EXPECT_EQ(a.rotation, 45);
    EXPECT_EQ(a.indent, 2);
    EXPECT_EQ(a.shrinkToFit, 1);
    EXPECT_EQ(a.relativeIndent, -1);

    ASSERT_NE(format.Borders(), nullptr);
    const XlDXfBorders& b = *format.Borders();
    EXPECT_EQ(b.leftStyle, 1);
    EXPECT_EQ(b.rightStyle, 2);
    EXPECT_EQ(b.topStyle, 3);
    EXPECT_EQ(b.bottomStyle, 4);
    EXPECT_EQ(b.leftColor, 8);
    EXPECT_EQ(b.rightColor, 9);
    EXPECT_EQ(b.topColor, 10);
    EXPECT_EQ(b.bottomColor, 12);

    ASSERT_NE(format.Pattern(), nullptr);
    EXPECT_EQ(format.Pattern()->pattern, 17);
    EXPECT_EQ(format.Pattern()->foreground, 11);
    EXPECT_EQ(format.Pattern()->background, 64);

    ASSERT_EQ(rule.formula1Size, 3);
    EXPECT_EQ(rule.Formula1()[1], 5);
    EXPECT_EQ(Payload(Write(*p.record)), Rule(false).b);
}

}  // namespace
