// The cached result of a FORMULA record: its 8 value bytes, the kind they stand
// for, and the setters and getters, held against the formulas of a real workbook.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "RXF_Excel/src/XlObjectModel/XlFormulaRecords.h"
#include "XlTestStreams.h"

TEST(XlFormulaValue, KindFromTheValueBytes) {
    struct Case {
        uint32_t low, high;
        int32_t kind;
    } cases[] = {
        {0x00000003, 0xFFFF0000, XlFormula::kEmptyString},
        {0x00000000, 0x3FF00000, XlFormula::kNumber},  // 1.0
        {0x00000005, 0xFFFF0000, XlFormula::kBoolean},
        {0x00000000, 0xFFFF0000, XlFormula::kString},
        {0x00010001, 0xFFFF0000, XlFormula::kBoolean},
        {0x00070002, 0xFFFF0000, XlFormula::kError},
        {0x00000002, 0xFFFE0000, XlFormula::kNumber},  // top bytes not both 0xFF
    };
    for (const Case& c : cases) {
        XlFormula f;
        f.SetValue(c.low, c.high);
        EXPECT_EQ(f.resultKind, c.kind) << std::hex << c.low << " " << c.high;
        EXPECT_EQ(f.valueLow, c.low);
        EXPECT_EQ(f.valueHigh, c.high);
    }
}

TEST(XlFormulaValue, SettersAndGetters) {
    XlFormula f;
    f.SetNumber(-2.5);
    EXPECT_EQ(f.resultKind, XlFormula::kNumber);
    EXPECT_EQ(f.GetNumber(), -2.5);
    EXPECT_EQ(f.GetError(), 255);

    f.SetBoolean(true);
    EXPECT_EQ(f.resultKind, XlFormula::kBoolean);
    EXPECT_EQ(f.valueLow, 0x00010001u);
    EXPECT_EQ(f.valueHigh, 0xFFFF0000u);
    EXPECT_TRUE(f.GetBoolean());
    EXPECT_EQ(f.GetError(), 255);  // a boolean is no error
    f.SetBoolean(false);
    EXPECT_FALSE(f.GetBoolean());

    f.SetError(42);
    EXPECT_EQ(f.resultKind, XlFormula::kError);
    EXPECT_EQ(f.valueLow, 0x002A0002u);
    EXPECT_EQ(f.GetError(), 42);

    f.SetEmptyString();
    EXPECT_EQ(f.resultKind, XlFormula::kEmptyString);
    EXPECT_EQ(f.valueLow, 3u);
    EXPECT_EQ(f.valueHigh, 0xFFFF0000u);
    EXPECT_EQ(f.GetError(), 255);
}

// Every cached result of LibreOffice's formula workbooks: numbers read back as
// the doubles stored, errors as BIFF error codes, booleans as 0 or 1; a value set
// through its setter gives the same 8 bytes as the file.
TEST(XlFormulaValue, CachedResultsOfRealFormulas) {
    for (const char* file : {"fixtures/sheet/sheet_numfmt.xls", "fixtures/sheet/sheet_formulas.xls"}) {
        SCOPED_TRACE(file);
        const auto stream = WorkbookStream(file);
        std::map<int32_t, int> kinds;
        for (const RecordSpan& r : RecordSpans(stream)) {
            if (r.number != XlFormula::kRecordNumber) continue;
            const uint8_t* v = stream.data() + r.start + 4 + 6;
            uint32_t low, high;
            std::memcpy(&low, v, 4);
            std::memcpy(&high, v + 4, 4);
            XlFormula f;
            f.SetValue(low, high);
            ++kinds[f.resultKind];
            XlFormula again;
            switch (f.resultKind) {
                case XlFormula::kNumber: {
                    const double got = f.GetNumber();
                    EXPECT_EQ(std::memcmp(&got, v, 8), 0);
                    again.SetNumber(got);
                    break;
                }
                case XlFormula::kBoolean:
                    EXPECT_LE(v[2], 1);
                    again.SetBoolean(f.GetBoolean());
                    break;
                case XlFormula::kError: {
                    const uint8_t e = f.GetError();
                    EXPECT_TRUE(e == 0 || e == 7 || e == 15 || e == 23 || e == 29 || e == 36 || e == 42) << int(e);
                    again.SetError(e);
                    break;
                }
                default: continue;  // text results carry their bytes as the writer left them
            }
            EXPECT_EQ(again.valueLow, low);
            EXPECT_EQ(again.valueHigh, high);
            EXPECT_EQ(again.resultKind, f.resultKind);
        }
        EXPECT_GT(kinds[XlFormula::kNumber], 10);
        EXPECT_GT(kinds[XlFormula::kBoolean], 0);
        EXPECT_GT(kinds[XlFormula::kError], 2);
        EXPECT_GT(kinds[XlFormula::kString], 0);
    }
}
