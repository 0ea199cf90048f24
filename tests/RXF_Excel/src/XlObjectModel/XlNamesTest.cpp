// Defined names: built-in texts by code, names looked up by 1-based number, the
// formula's extra data, and the record length the writer sets.
#include <gtest/gtest.h>

#include <string>

#include "RXF_Excel/src/XlObjectModel/XlNames.h"
#include "base/core/CsException.h"

namespace {
XlName* Builtin(int32_t code) {
    auto* n = new XlName(XlHeader(0x0018, 0, 9));
    n->builtIn = true;
    n->builtInCode = code;
    return n;
}
std::string Of(const OcText& t) { return std::string(reinterpret_cast<const char*>(t.data), t.length); }
}  // namespace

TEST(XlNameTable, BuiltinTextsAndNamedLookups) {
    XlNameTable table;
    table.Add(Builtin(6));
    table.Add(Builtin(14));
    auto* named = new XlName(XlHeader(0x0018, 0, 9));
    auto* s = new XlString();
    s->SetAnsiText("Rates");
    named->SetName(s);
    table.Add(named);
    table.Add(new XlName(XlHeader(0x0018, 0, 9)));
    const OcText& first = table.GetName(1);
    EXPECT_EQ(Of(first), "Print_Area");
    EXPECT_EQ(&table.GetName(1), &first);
    EXPECT_EQ(Of(table.GetName(3)), "Rates");
    struct Bad {
        uint32_t n;
        int32_t code;
    } bad[] = {{0, 1006}, {5, 1006}, {2, 1003}, {4, 1003}};
    for (const Bad& b : bad) {
        try {
            table.GetName(b.n);
            FAIL() << b.n;
        } catch (const CsException& e) {
            EXPECT_EQ(e.code, b.code) << b.n;
        }
    }
    for (int32_t code : {0, 13}) {
        XlNameTable t;
        t.Add(Builtin(code));
        EXPECT_EQ(Of(t.GetName(1)), code == 0 ? "Consolidate_Area" : "_FilterDatabase");
    }
}

TEST(XlName, FormulaExtraDataAndLength) {
    XlNameTable table;
    XlName* n = Builtin(6);
    n->SetFormula(new uint8_t[7]{0x3B, 0, 0, 0, 0, 1, 0}, 7);
    n->expressionSize = 7;
    EXPECT_EQ(n->ComputeLength(), 14 + 2 + 7);
    table.Add(n);
    EXPECT_EQ(table.GetFormulaExtraLength(1), 0);
    EXPECT_EQ(table.GetFormulaExtra(1), table.GetFormula(1) + 7);
    n->expressionSize = 5;
    EXPECT_EQ(table.GetFormulaExtraLength(1), 2);
    n->expressionSize = 40;  // more than is stored: the extra data starts at the end
    EXPECT_EQ(table.GetFormulaExtra(1), table.GetFormula(1) + 7);
    XlName plain(XlHeader(0x0018, 0, 9));
    auto* name = new XlString();
    name->SetAnsiText("Total");
    plain.SetName(name);
    auto* description = new XlString();
    description->SetAnsiText("ab");
    plain.SetDescription(description);
    EXPECT_EQ(plain.ComputeLength(), 14 + 1 + 5 + 1 + 2);
}
