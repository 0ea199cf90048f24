// Scenarios, consolidation and queries: the query definition's source type as
// read, owned lists, and the short form of consolidation records before BIFF8.
#include <gtest/gtest.h>

#include "RXF_Excel/src/XlObjectModel/XlScenarios.h"
#include "base/core/CsException.h"

TEST(XlSxExt, SourceTypeAsRead) {
    struct Case {
        uint16_t flags;
        int32_t type;
    } cases[] = {
        {7 | 1 << 3 | 1 << 4, 1}, {7 | 1 << 6, 4}, {7 | 1 << 3 | 1 << 6, 4}, {7, 2}, {5 | 1 << 4, 2}, {3, 3},
    };
    for (const Case& c : cases) {
        XlSxExt q(XlHeader(0x00DC, 12, 9));
        q.SetFlags(c.flags);
        EXPECT_EQ(q.sourceType, c.type) << c.flags;
    }
    XlSxExt q(XlHeader(0x00DC, 12, 9));
    q.parameters.Append(new XlParamQry(XlHeader(XlParamQry::kInQueryNumber, 6, 9)));
    q.parameters.Append(new XlParamQry(XlHeader(XlParamQry::kInQueryNumber, 6, 9)));
    EXPECT_EQ(q.parameters.Count(), 2u);
    EXPECT_THROW(q.queryStrings.Append(nullptr), CsException);
    EXPECT_THROW(q.sqlStrings.Get(0), CsException);
}

TEST(XlScenarios, OwnedPartsAndShortForms) {
    XlScenario s(XlHeader(0x00AF, 0, 9));
    auto* name = new XlString();
    name->SetAnsiText("Best case");
    s.SetName(name);
    s.AppendValue(new XlString());
    EXPECT_EQ(s.Comment(), nullptr);
    EXPECT_EQ(s.ValueCount(), 1u);
    EXPECT_THROW(s.GetValue(1), CsException);
    XlScenMan man(XlHeader(0x00AE, 0, 9));
    man.AppendResultCell(new XlRef());
    EXPECT_THROW(man.AppendResultCell(nullptr), CsException);
    XlDConRef biff5(XlHeader(0x0051, 0, 8));
    EXPECT_TRUE(biff5.ShortForm());
    XlDConRef biff8(XlHeader(0x0051, 0, 9));
    EXPECT_FALSE(biff8.ShortForm());
    EXPECT_FALSE(XlScenProtect().GetProtected());
}
