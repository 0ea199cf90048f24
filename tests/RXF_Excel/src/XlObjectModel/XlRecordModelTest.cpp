// Record roots: headers, generic records carried through a reading and a writing
// visitor byte for byte, collections' deletion order, cell ranges.
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlDataModelVisitor.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlReader.h"
#include "RXF_Excel/src/XlObjectModel/XlRecord.h"
#include "RXF_Excel/src/XlObjectModel/XlRef.h"
#include "XlTestStreams.h"

namespace {

// Reads generic records' payloads, as the reader's parser does for them.
class GenericReader : public XlEmptyDataModelVisitor {
public:
    explicit GenericReader(SsrwOOStream* in) : m_in(in) {}
    using XlEmptyDataModelVisitor::Visit;
    void Visit(XlGenericRecord& r) override {
        const uint32_t n = uint32_t(r.Length());
        uint8_t* bytes = new uint8_t[n ? n : 1];
        uint32_t got = n;
        m_in->Read(bytes, got);
        r.SetData(bytes, got);
    }

private:
    SsrwOOStream* m_in;
};

// Writes generic records as the writer does: the file number goes back first.
class GenericWriter : public XlEmptyDataModelVisitor {
public:
    explicit GenericWriter(SsrwOOStream* out) : m_out(out) {}
    using XlEmptyDataModelVisitor::Visit;
    void Visit(XlGenericRecord& r) override {
        r.Header().recordNumber = r.FileRecordNumber();
        m_out->WriteUInt16(r.Header().recordNumber);
        m_out->WriteUInt16(uint16_t(r.DataSize()));
        uint32_t n = r.DataSize();
        m_out->Write(r.Data(), n);
        r.Header().recordNumber = 0;
    }

private:
    SsrwOOStream* m_out;
};

class CountingVisitor : public XlEmptyDataModelVisitor {
public:
    using XlEmptyDataModelVisitor::Visit;
    void Visit(XlBlank&) override { ++blanks; }
    void Visit(XlRow&) override { ++rows; }
    int blanks = 0, rows = 0;
};

std::vector<int>* g_deleted = nullptr;

class TracedRecord : public XlRecord {
public:
    explicit TracedRecord(int id) : XlRecord(0x0001, 0, 9), m_id(id) {}
    ~TracedRecord() override { g_deleted->push_back(m_id); }
    void Accept(XlDataModelVisitor&) override {}

private:
    int m_id;
};

}  // namespace

TEST(XlRecordModel, DefaultConstructedRecordsAreBiff8RecordsOfTheirOwnNumber) {
    XlBlank blank;
    EXPECT_EQ(blank.RecordNumber(), 0x0201);
    EXPECT_EQ(blank.Length(), 6);
    EXPECT_EQ(blank.Version(), 9);
    XlRow row;
    EXPECT_EQ(row.RecordNumber(), 0x0208);
    EXPECT_EQ(row.Length(), 16);
    EXPECT_EQ(row.GetDefaultHeight(), 1);
    XlHeader read(0x0201, 6, 8);
    XlBlank fromFile(read);
    EXPECT_EQ(fromFile.Version(), 8);
    EXPECT_EQ(fromFile.GetXf(), 0);
}

TEST(XlRecordModel, AcceptReachesTheOperationOfTheRecordsOwnClass) {
    CountingVisitor v;
    XlBlank blank;
    XlRow row;
    XlDimensions dims;
    XlRecord* records[] = {&blank, &row, &row, &dims};
    for (XlRecord* r : records) r->Accept(v);
    EXPECT_EQ(v.blanks, 1);
    EXPECT_EQ(v.rows, 2);
}

TEST(XlRecordModel, GenericRecordHoldsNumberZeroAndLeavesWithItsFileNumber) {
    XlGenericRecord r(XlHeader(0x0008, 3, 9));
    EXPECT_EQ(r.RecordNumber(), 0);
    EXPECT_EQ(r.FileRecordNumber(), 0x0008);
    std::vector<uint8_t> payload = {1, 2, 3};
    TestInput in(payload);
    GenericReader reader(in.get());
    r.Accept(reader);
    TestOutput out;
    GenericWriter writer(&out);
    r.Accept(writer);
    EXPECT_EQ(out.bytes, (std::vector<uint8_t>{0x08, 0x00, 0x03, 0x00, 1, 2, 3}));
}

// Every record of real workbooks, carried as generic records, is written back as it was.
TEST(XlRecordModel, WorkbookStreamsRoundTripAsGenericRecords) {
    for (const char* path : {"fixtures/sheet/sheet_numfmt.xls", "fixtures/sheet/sheet_formulas.gnumeric.xls"}) {
        SCOPED_TRACE(path);
        std::vector<uint8_t> stream = WorkbookStream(path);
        auto spans = RecordSpans(stream);
        ASSERT_GT(spans.size(), 20u);
        ASSERT_EQ(spans[0].number, 0x0809);
        TestInput in(stream);
        GenericReader reader(in.get());
        XlCollection records;
        for (const RecordSpan& s : spans) {
            in->Seek(int32_t(s.start + 4), 0);
            auto* r = new XlGenericRecord(XlHeader(s.number, s.length, 9));
            records.Add(r);
            r->Accept(reader);
        }
        TestOutput out;
        GenericWriter writer(&out);
        for (uint32_t i = 0; i < records.Count(); ++i) records.Record(i)->Accept(writer);
        const size_t used = spans.back().start + 4 + spans.back().length;
        ASSERT_EQ(out.bytes.size(), used);
        EXPECT_TRUE(std::equal(out.bytes.begin(), out.bytes.end(), stream.begin()));
    }
}

TEST(XlRecordModel, CollectionDeletesItsRecordsLastFirst) {
    std::vector<int> deleted;
    g_deleted = &deleted;
    {
        XlCollection c;
        for (int i = 1; i <= 3; ++i) c.Add(new TracedRecord(i));
        EXPECT_EQ(c.Count(), 3u);
    }
    EXPECT_EQ(deleted, (std::vector<int>{3, 2, 1}));
    g_deleted = nullptr;
}

TEST(XlRecordModel, CollectionRejectsNullAndBadIndexes) {
    XlCollection c;
    try {
        c.Add(static_cast<XlRecord*>(nullptr));
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1005);
    }
    EXPECT_EQ(c.Count(), 0u);
    try {
        c.Record(0);
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1006);
    }
}

TEST(XlRecordModel, RangesStartUnsetAndKnowTheirPayloadForm) {
    XlRef r;
    EXPECT_EQ(r.firstRow, 0xFFFF);
    EXPECT_EQ(r.lastRow, 0xFFFF);
    EXPECT_EQ(r.firstColumn, 0xFFFF);
    EXPECT_EQ(r.lastColumn, 0xFFFF);
    EXPECT_EQ(r.PayloadSize(), 8u);
    EXPECT_EQ(XlRef(true).PayloadSize(), 6u);
}

// The reader interface is what a reader implements: nothing of it is done here,
// and an Excel mark is an OcMark that remembers a stream position.
TEST(XlReaderInterface, IsAnInterfaceOverTheCommonReader) {
    static_assert(std::is_abstract_v<XlReader>);
    static_assert(std::is_base_of_v<OcReader, XlReader>);
    XlMark mark;
    OcMark* base = &mark;
    mark.position = 77;
    EXPECT_EQ(static_cast<XlMark*>(base)->position, 77u);
}
