// The workbook's string table: entries appended without runs (a loaded file's
// shared strings) are plain entries that an equal text added later reuses.
#include <gtest/gtest.h>

#include "sheet/engine/Pools.h"

using namespace VRN::TL_Engine;

namespace {

TEST(StringTablePlainEntries, AnEqualTextReusesTheFirstPlainEntryHoweverItCame) {
    TL_StringTable t;
    EXPECT_EQ(t.AddRichString(new CsString("a"), nullptr), 0);
    EXPECT_EQ(t.AddRichString(new CsString("a"), nullptr), 1);  // appending never searches
    EXPECT_EQ(t.AddRichString(new CsString("b"), new TL_StringTable::Runs{0, 5}), 2);
    const struct {
        const char* text;
        int32_t index;
        bool isNew;
    } cases[] = {{"a", 0, false}, {"b", 3, true}, {"b", 3, false}, {"c", 4, true}, {"A", 5, true}};
    for (const auto& c : cases) {
        bool isNew = !c.isNew;
        EXPECT_EQ(t.FindOrAdd(new CsString(c.text), isNew), c.index) << c.text;
        EXPECT_EQ(isNew, c.isNew) << c.text;
    }
    EXPECT_EQ(t.AddString(new CsString("a")), 0);
    t.Clear();
    EXPECT_EQ(t.AddString(new CsString("a")), 0);
    EXPECT_EQ(t.GetCount(), 1);
}

}  // namespace
