// Property table in memory: value kinds by identifier, absent reads, owned values
// replaced and released, and copies that keep unknown properties.
#include <gtest/gtest.h>

#include "RXF_officecommon/src/officeart/EshOpt.h"

TEST(EshOptKinds, ByIdentifier) {
    struct Case {
        unsigned long id;
        int kind;
    } cases[] = {
        {0x000, 2},   {0x004, 4},   {0x005, 0},   {0x040, 0},   {0x07F, 1},   {0x0C0, 10},  {0x0C1, 11},
        {0x104, 9},   {0x106, 6},   {0x107, 5},   {0x112, 0},   {0x11A, 5},   {0x11B, 0},   {0x145, 11},
        {0x159, 0},   {0x19C, 7},   {0x19D, 0},   {0x1CF, 11},  {0x1FC, 1},   {0x1D8, 0},   {0x21C, 4},
        {0x302, 0},   {0x39F, 8},   {0x3A5, 11},  {0x3AA, 3},   {0x3AB, 0},   {0x400, 0},   {0x402, 10},
        {0x40E, 10},  {0x40F, 0},   {0x500, 3},   {0x504, 11},  {0x545, 9},   {0x547, 6},   {0x54F, 11},
        {0x645, 9},   {0x657, 2},   {0x658, 0},   {0x680, 0},   {0x6BF, 1},   {0x3FFF, 1},  {0x3FC0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(EshOpt::GetValueKind(c.id), c.kind) << std::hex << c.id;
}

TEST(EshOpt, Construction) {
    EshOpt primary;
    EXPECT_EQ(primary.GetType(), 0xF00B);
    EXPECT_EQ(primary.GetVersion(), 3);
    EshOpt tertiary(0xF122);
    EXPECT_EQ(tertiary.GetType(), 0xF122);
    EXPECT_EQ(tertiary.GetPropertyCount(), 0);
}

TEST(EshOpt, AbsentReadAddsNothing) {
    EshOpt t;
    t.SetProperty(0x004, EshOpt::KindFixed, 0x10000);
    const EshOpt::Value& v = t.GetProperty(0x005);
    EXPECT_EQ(v.first, 0u);
    EXPECT_EQ(v.second, 0u);
    EXPECT_FALSE(t.HasProperty(0x005));
    EXPECT_EQ(t.GetPropertyCount(), 1);
    EshColor& c = t.GetColor(0x181);
    EXPECT_EQ(c.GetKind(), EshColor::RGB);
    EXPECT_EQ(c.GetRed(), 0);
    EXPECT_FALSE(t.HasProperty(0x181));
}

TEST(EshOpt, ColourEntries) {
    EshOpt t;
    EshColor red;
    red.SetRGB(255, 0, 0);
    t.SetColor(0x181, red);
    EshColor sys;
    sys.SetSystemColor(3, 2, 64, false, true, false);
    t.SetColor(0x1C0, sys);
    EXPECT_EQ(t.GetColor(0x181), red);
    EXPECT_EQ(t.GetColor(0x1C0), sys);
}

TEST(EshOpt, OwnedValuesReplacedAndReleased) {
    EshOpt t;
    t.SetString(0x380, new CsString("first"));
    t.SetString(0x380, new CsString("second"));  // the first is deleted (LeakSanitizer)
    ASSERT_NE(t.GetString(0x380), nullptr);
    EXPECT_TRUE(t.GetString(0x380)->Equals("second"));
    t.SetPropVal(0x145, new EshPathParamTable);
    t.SetPropVal(0x146, nullptr);
    EXPECT_TRUE(t.HasProperty(0x146));
    t.ReleaseValue(0x380);
    EXPECT_TRUE(t.HasProperty(0x380));
    EXPECT_EQ(t.GetString(0x380), nullptr);
    t.ReleaseValue(0x999);
    EXPECT_FALSE(t.HasProperty(0x999));
    t.RemoveProperty(0x145);
    EXPECT_FALSE(t.HasProperty(0x145));
    EXPECT_EQ(t.GetPropertyCount(), 2);
    t.RemoveAll();
    EXPECT_EQ(t.GetPropertyCount(), 0);
}

TEST(EshOpt, CopyKeepsEveryProperty) {
    EshOpt source;
    source.SetProperty(0x004, EshOpt::KindFixed, 5);
    source.SetProperty(0x1FC, EshOpt::KindFlag, 1);
    source.SetString(0x380, new CsString("name"));
    auto* vertices = new EshPathParamTable;
    vertices->Append(EshComputedValue{0, 21600});
    source.SetPropVal(0x145, vertices);
    source.SetPropVal(0x146, nullptr);
    auto* unknown = new EshOpt::GenericValue(true, false, 0xDEADBEEF);
    source.SetGenericValue(0x112, unknown);
    auto* unknownComplex = new EshOpt::GenericValue(false, true, 0);
    const unsigned char bytes[] = {1, 2, 3};
    unknownComplex->data.SetData(3, bytes);
    source.SetGenericValue(0x3C5, unknownComplex);

    EshOpt copy(source);
    EXPECT_EQ(copy.GetPropertyCount(), source.GetPropertyCount());
    EXPECT_EQ(copy.GetProperty(0x004).first, 5u);
    EXPECT_EQ(copy.GetProperty(0x1FC).first, 1u);
    ASSERT_NE(copy.GetString(0x380), nullptr);
    EXPECT_NE(copy.GetString(0x380), source.GetString(0x380));
    EXPECT_TRUE(copy.GetString(0x380)->Equals("name"));
    auto* copiedVertices = dynamic_cast<EshPathParamTable*>(copy.GetPropVal(0x145));
    ASSERT_NE(copiedVertices, nullptr);
    EXPECT_NE(copiedVertices, vertices);
    EXPECT_EQ(copiedVertices->At(0).value, 21600);
    EXPECT_TRUE(copy.HasProperty(0x146));
    EXPECT_EQ(copy.GetPropVal(0x146), nullptr);
    ASSERT_NE(copy.GetGenericValue(0x112), nullptr);
    EXPECT_NE(copy.GetGenericValue(0x112), unknown);
    EXPECT_EQ(copy.GetGenericValue(0x112)->operand, 0xDEADBEEFu);
    EXPECT_TRUE(copy.GetGenericValue(0x112)->fBid);
    ASSERT_NE(copy.GetGenericValue(0x3C5), nullptr);
    EXPECT_EQ(copy.GetGenericValue(0x3C5)->data.GetSize(), 3u);
    EXPECT_EQ(copy.GetGenericValue(0x3C5)->data.GetData()[2], 3);

    EshOpt assigned(0xF122);
    assigned.SetString(0x381, new CsString("gone"));
    assigned = source;
    EXPECT_EQ(assigned.GetType(), 0xF122);  // the header stays
    EXPECT_FALSE(assigned.HasProperty(0x381));
    EXPECT_EQ(assigned.GetPropertyCount(), source.GetPropertyCount());

    EshOpt overwritten;
    overwritten.SetString(0x380, new CsString("old"));
    overwritten.CopyProperties(source);  // the old string is released, not leaked
    EXPECT_TRUE(overwritten.GetString(0x380)->Equals("name"));
}
