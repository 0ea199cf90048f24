// Table features: every list-field property is guarded by the field's data type
// and flags; column parts by the column's flags.
#include <gtest/gtest.h>

#include <functional>

#include "RXF_Excel/src/XlObjectModel/XlTableFeatures.h"
#include "base/core/CsException.h"

namespace {
int32_t CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return 0;
}
}  // namespace

TEST(XlListFieldInfo, PropertiesFollowTheDataType) {
    struct Case {
        const char* what;
        int32_t type;
        std::function<void(XlListFieldInfo&)> use;
        int32_t code;
    } cases[] = {
        {"30 places on currency", 6, [](XlListFieldInfo& f) { f.SetDecimalPlaces(30); }, 0},
        {"31 places on currency", 6, [](XlListFieldInfo& f) { f.SetDecimalPlaces(31); }, 1005},
        {"places on text", 1, [](XlListFieldInfo& f) { f.SetDecimalPlaces(2); }, 1011},
        {"formula of a boolean", 3,
         [](XlListFieldInfo& f) {
             f.SetHasFormula(true);
             f.Formula();
         },
         0},
        {"formula of a choice", 8, [](XlListFieldInfo& f) { f.Formula(); }, 1011},
        {"formula without its flag", 3, [](XlListFieldInfo& f) { f.Formula(); }, 1011},
        {"default number of a date", 4,
         [](XlListFieldInfo& f) {
             f.SetHasDefault(true);
             f.SetDefaultNumber(45000);
         },
         0},
        {"default boolean of a number", 2,
         [](XlListFieldInfo& f) {
             f.SetHasDefault(true);
             f.GetDefaultBoolean();
         },
         1011},
        {"any-type flag on none", 0, [](XlListFieldInfo& f) { f.SetAnyTypeFlag(true); }, 1011},
        {"not-text flag on text", 1, [](XlListFieldInfo& f) { f.GetNotTextFlag(); }, 1011},
        {"number-only on number", 2, [](XlListFieldInfo& f) { f.SetNumberOnly(true); }, 0},
        {"default text of multiple choice", 11,
         [](XlListFieldInfo& f) {
             f.SetHasDefault(true);
             f.DefaultText().SetAnsiText("a");
         },
         0},
    };
    for (const Case& c : cases) {
        XlListFieldInfo f;
        f.dataType = c.type;
        EXPECT_EQ(CodeOf([&] { c.use(f); }), c.code) << c.what;
    }
}

TEST(XlList, ColumnsAndTheirFlags) {
    XlList list(XlHeader(0x0872, 0, 9));
    EXPECT_EQ(list.hasHeaderRow, 0);
    EXPECT_EQ(list.hasTotalsRow, 0);
    auto* column = new XlListColumn();
    EXPECT_EQ(CodeOf([&] { column->GetAutoFilter(); }), 1011);
    EXPECT_EQ(CodeOf([&] { column->GetXmlMap(); }), 1011);
    column->hasAutoFilter = 1;
    column->GetAutoFilter().column = 2;
    list.AddColumn(column);
    EXPECT_THROW(list.AddColumn(nullptr), CsException);
    EXPECT_EQ(list.GetColumn(0)->GetAutoFilter().column, 2);
}
