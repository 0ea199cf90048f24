// A shared string table that claims more strings than its bytes can hold: the
// extractor keeps to the count the bytes allow, so nothing sized by it grows
// beyond the stream, and every string that is there still reads.
#include <gtest/gtest.h>

#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlSharedStrings.h"
#include "base/core/CsException.h"
#include "XlTestStreams.h"

TEST(XlStringCount, UniqueCountBeyondTheTableIsCutToItsBytes) {
    // Three one-byte strings (3 + 5, 3 + 4, 3 + 2 bytes) after the counts.
    std::vector<uint8_t> bytes = {5, 0, 0, 'a', 'l', 'p', 'h', 'a', 4, 0, 0, 'b', 'e', 't', 'a', 2, 0, 0, 'g', 'o'};
    TestInput in(bytes);
    for (uint32_t claimed : {3u, 6u, 7u, 0x7FFFFFFFu}) {
        SCOPED_TRACE(claimed);
        XlSst sst;
        sst.totalCount = claimed;
        sst.uniqueCount = claimed;
        sst.AddPiece(0, int64_t(bytes.size()));
        XlStringExtractor x;
        x.Init(in.get(), &sst, nullptr);
        // 20 bytes hold at most 6 strings.
        EXPECT_EQ(x.UniqueCount(), int32_t(claimed < 6 ? claimed : 6));
        XlString s;
        x.GetString(2, &s);
        EXPECT_EQ(s.ToU16(), u"go");
        if (claimed > 3) {
            try {
                x.GetString(3, &s);
                ADD_FAILURE() << "a fourth string read";
            } catch (const CsException&) {
            }
        }
        try {
            x.GetString(x.UniqueCount(), &s);
            ADD_FAILURE();
        } catch (const CsException& e) {
            EXPECT_EQ(e.code, 1006);
        }
    }
}
