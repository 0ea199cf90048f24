// Complex property values: the class each identifier receives, deep clones, the
// table header's rescaling and Accept without a visitor.
#include <gtest/gtest.h>

#include <memory>

#include "RXF_officecommon/src/officeart/EshPropVal.h"

TEST(EshPropVal, CreatedClassByIdentifier) {
    std::unique_ptr<EshPropVal> stops(CreatePropVal(0x0197));
    auto* table = dynamic_cast<EshTablePropVal<EshGradientStop>*>(stops.get());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetCount(), 0u);
    EXPECT_EQ(table->GetElements().GetBlockSize(), 10u);
    struct Case {
        uint32_t id;
        bool (*is)(EshPropVal*);
    } cases[] = {
        {0x00C1, [](EshPropVal* p) { return dynamic_cast<EshAsciiPropVal*>(p) != nullptr; }},
        {0x0145, [](EshPropVal* p) { return dynamic_cast<EshPathParamTable*>(p) != nullptr; }},
        {0x0146, [](EshPropVal* p) { return dynamic_cast<EshTablePropVal<EshPathCommand>*>(p) != nullptr; }},
        {0x0151, [](EshPropVal* p) { return dynamic_cast<EshTablePropVal<EshComputedPoint>*>(p) != nullptr; }},
        {0x0152, [](EshPropVal* p) { return dynamic_cast<EshTablePropVal<float>*>(p) != nullptr; }},
        {0x0155, [](EshPropVal* p) { return dynamic_cast<EshTablePropVal<EshHandle>*>(p) != nullptr; }},
        {0x0156, [](EshPropVal* p) { return dynamic_cast<EshTablePropVal<EshFormula>*>(p) != nullptr; }},
        {0x0157, [](EshPropVal* p) { return dynamic_cast<EshTablePropVal<EshComputedRect>*>(p) != nullptr; }},
        {0x01CF, [](EshPropVal* p) { return dynamic_cast<EshTablePropVal<long>*>(p) != nullptr; }},
        {0x03A0, [](EshPropVal* p) { return dynamic_cast<EshTablePropVal<long>*>(p) != nullptr; }},
        {0x0383, [](EshPropVal* p) { return dynamic_cast<EshTablePropVal<EshComputedPoint>*>(p) != nullptr; }},
        {0x0382, [](EshPropVal* p) { return dynamic_cast<EshRawPropVal*>(p) != nullptr; }},
        {0x054F, [](EshPropVal* p) { return dynamic_cast<EshRawPropVal*>(p) != nullptr; }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<EshPropVal> v(CreatePropVal(c.id));
        EXPECT_TRUE(c.is(v.get())) << std::hex << c.id;
    }
}

TEST(EshPropVal, CloneIsDeep) {
    EshTablePropVal<EshPathCommand> source;
    source.Append(EshPathCommand(EshPathCommand::MoveTo, 1));
    source.Append(EshPathCommand(EshPathCommand::LineTo, 3));
    source.Append(EshPathCommand(EshPathCommand::End, 1));
    std::unique_ptr<EshPropVal> clone(source.Clone());
    auto* table = dynamic_cast<EshTablePropVal<EshPathCommand>*>(clone.get());
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetCount(), 3u);
    EXPECT_EQ(table->GetElements().GetCapacity(), 3u);
    EXPECT_EQ(table->At(1), source.At(1));
    table->At(1).count = 9;
    EXPECT_EQ(source.At(1).count, 3);

    EshAsciiPropVal empty;
    std::unique_ptr<EshPropVal> emptyClone(empty.Clone());
    EXPECT_EQ(static_cast<EshAsciiPropVal*>(emptyClone.get())->GetSize(), 0u);
    EXPECT_EQ(static_cast<EshAsciiPropVal*>(emptyClone.get())->GetData(), nullptr);

    EshRawPropVal raw;
    const unsigned char bytes[] = {9, 8, 7};
    raw.SetData(3, bytes);
    std::unique_ptr<EshPropVal> rawClone(raw.Clone());
    auto* r = static_cast<EshRawPropVal*>(rawClone.get());
    EXPECT_NE(r->GetData(), raw.GetData());
    EXPECT_EQ(r->GetData()[2], 7);
}

TEST(EshPropVal, AcceptWithoutVisitor) {
    EshRawPropVal raw;
    EshPathParamTable vertices;
    EshTablePropVal<EshHandle> handles;
    EXPECT_EQ(raw.Accept(nullptr), 1);
    EXPECT_EQ(vertices.Accept(nullptr), 1);
    EXPECT_EQ(handles.Accept(nullptr), 1);
}

TEST(EshTablePropValHeader, Rescale) {
    EshTablePropValHeader h;
    h.count = 3;
    h.allocated = 3;
    h.elementSize = 8;
    h.Rescale(1, 2);
    EXPECT_EQ(h.count, 6);
    EXPECT_EQ(h.allocated, 6);
    EXPECT_EQ(h.elementSize, 4);
    h.Rescale(2, 1);
    EXPECT_EQ(h.count, 3);
    EXPECT_EQ(h.elementSize, 8);
}

TEST(EshHandle, NewHandleIsUnset) {
    EshHandle h;
    EXPECT_FALSE(h.IsPolar());
    EXPECT_FALSE(h.position.IsSet());
    EXPECT_FALSE(h.range.IsSet());
    EXPECT_FALSE(h.xLimits.IsSet());
    EXPECT_FALSE(h.yLimits.IsSet());
}
