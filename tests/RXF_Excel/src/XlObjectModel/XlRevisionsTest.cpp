// The change history of a shared workbook: revision records made by the revision
// stream's factory up to EOF, payload records, and the records' defaults.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlRecordFactory.h"
#include "RXF_Excel/src/XlObjectModel/XlRevisions.h"
#include "base/core/CsException.h"
#include "XlTestStreams.h"

namespace {
std::string ClassOf(const XlRecord& r) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(r).name(), nullptr, nullptr, &status);
    std::string out = status == 0 ? name : "";
    std::free(name);
    return out;
}
}  // namespace

// The reader's loop over a revision stream: headers until EOF, each made by the
// revision factory; payloads of unknown numbers kept as bytes.
TEST(XlChangeHistory, RevisionStreamUpToEof) {
    std::vector<uint8_t> s = {0x37, 0x01, 0x00, 0x00, 0x99, 0x09, 0x03, 0x00, 7, 8, 9, 0x0A, 0x00, 0x00, 0x00, 0x37, 0x01, 0, 0};
    XlChangeHistory history;
    const auto spans = RecordSpans(s);
    for (const RecordSpan& r : spans) {
        if (r.number == 0x000A) break;
        XlRecord* record = createRecordForStream(XlHeader(r.number, r.length, 9), kXlRevisionLogStream);
        if (auto* entry = dynamic_cast<XlRevisionLogEntry*>(record)) {
            uint8_t* bytes = new uint8_t[r.length];
            std::copy(s.begin() + r.start + 4, s.begin() + r.start + 4 + r.length, bytes);
            entry->SetPayload(bytes, r.length);
        }
        history.AddRecord(record);
    }
    ASSERT_EQ(history.Count(), 2u);
    EXPECT_EQ(ClassOf(*history.Record(0)), "XlRevisionInsertDelete");
    auto* entry = dynamic_cast<XlRevisionLogEntry*>(history.Record(1));
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->Payload().Length(), 3u);
    EXPECT_EQ(entry->Payload().Bytes()[2], 9);
    EXPECT_THROW(history.AddRecord(nullptr), CsException);
}

TEST(XlRevisions, FactoryAndDefaults) {
    struct Case {
        uint16_t number;
        const char* cls;
    } cases[] = {{0x001C, "XlRevisionNote"}, {0x014C, "XlRevisionDeleteShape"}, {0x014D, "XlRevisionInsertShape"},
                 {0x0139, "XlRevisionLogEntry"}, {0x000A, "XlRevisionLogEntry"}, {0x01AC, "XlRevisionUserView"}};
    for (const Case& c : cases) {
        std::unique_ptr<XlRecord> r(createRecordForStream(XlHeader(c.number, 0, 9), kXlRevisionLogStream));
        EXPECT_EQ(ClassOf(*r), c.cls) << c.number;
    }
    std::unique_ptr<XlRecord> deleted(createRecordForStream(XlHeader(0x014C, 0, 9), kXlRevisionLogStream));
    auto* shape = dynamic_cast<XlRevisionInsertShape*>(deleted.get());
    ASSERT_NE(shape, nullptr);  // the same members as an inserted shape
    EXPECT_EQ(shape->value, 0xFFFFFFFFu);
    EXPECT_EQ(XlRevisionDataHeader().type, 255);
    XlRevisionDefineName name(XlHeader(0x0153, 0, 9));
    EXPECT_EQ(name.builtInCode, 15);
    EXPECT_EQ(name.builtIn, 0);
    XlRevisionChangeCell cell(XlHeader(0x013B, 0, 9));
    cell.flags = 1 | (3 << 3) | (1 << 8);
    EXPECT_EQ(cell.NewKind(), 1);
    EXPECT_EQ(cell.OldKind(), 3);
    EXPECT_TRUE(cell.HasSecondFormat());
    EXPECT_FALSE(cell.HasFirstFormat());
    XlRevisionFormat format(XlHeader(0x014A, 0, 9));
    format.SetRanges(new XlRef[2], 2);
    EXPECT_EQ(format.RangeCount(), 2);
    EXPECT_TRUE(format.HasDifferentialFormat());
}
