// Pivot tables of a workbook another program wrote: the pivot-cache group of the
// globals and the pivot-table groups of a sheet as the reader keeps them, held
// against a second reading in Python, every record written back to its bytes, and
// the records of the pivot cache stream of the "_SX_DB_CUR" storage.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlPivotRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlPlainRecords.h"
#include "RXF_Excel/src/XlObjectModel/XlScenarios.h"
#include "base/cfb/SsrwOO.h"
#include "tests/sheet/xls/PythonPeer.h"
#include "tests/sheet/xls/XlPayloadRoundTrip.h"
#include "tests/sheet/xls/XlsTestSupport.h"

using namespace xlstest;

namespace {

// The second reading: the pivot-cache group of the globals, each sheet's pivot
// tables, and the records of the cache stream, one line each.
//   C <idstm>                      a pivot cache starts (SXSTREAMID)
//   F r1 r2 c1 c2 <file>           its source range (DCONREF)
//   V <sheet> r1 r2 c1 c2 <15 view fields> <table name>|<data name>
//   D axis cSub grbitSub cItm      a field (SXVD)
//   A isxvdData iiftab df isxvd isxvi ifmt <name>   a data item (SXDI)
//   L <items>: <cSic itmType isxviMac options:indexes> ...   line items (SXLI)
//   G <number> <payload hex>       every record of the pivot-cache group, in order
//   R <number> <payload hex>       every record of the pivot tables, in order
//   S <name>                       a cache stream of the storage _SX_DB_CUR
//   K <number> <payload hex>       every record of that stream
constexpr const char* kPeer = R"PY(
import struct, sys
import olefile

def text(b, p, cch):
    flags = b[p]; p += 1
    if flags & 1:
        return b[p:p + 2 * cch].decode('utf-16-le'), p + 2 * cch
    return b[p:p + cch].decode('latin-1'), p + cch

def shown(s):
    return ''.join(c if 0x20 <= ord(c) < 0x7F else '\\x%02x' % ord(c) for c in s)

def records(data, start=0):
    p = start
    while p + 4 <= len(data):
        num, ln = struct.unpack_from('<HH', data, p)
        yield p, num, data[p + 4:p + 4 + ln]
        p += 4 + ln

f = olefile.OleFileIO(sys.argv[1])
wb = f.openstream('Workbook').read()
sheets, caching = [], False
for p, num, pay in records(wb):
    if num == 0x0085:
        sheets.append(struct.unpack_from('<I', pay, 0)[0])
    if num == 0x000A:
        break
    if num == 0x00D5:
        caching = True
        print('C %d' % struct.unpack_from('<h', pay, 0)[0])
    elif caching and num in (0x0085, 0x0160):
        caching = False
    if caching:
        if num == 0x0051:
            r1, r2, c1, c2 = struct.unpack_from('<HHBB', pay, 0)
            cch = struct.unpack_from('<H', pay, 6)[0]
            print('F %d %d %d %d %s' % (r1, r2, c1, c2, shown(text(pay, 8, cch)[0]) if cch else ''))
        print('G %04x %s' % (num, pay.hex()))

for index, start in enumerate(sheets):
    view = None
    for p, num, pay in records(wb, start):
        if num in (0x000A, 0x023E, 0x00B0) and view is not None:
            view = None
        if num == 0x000A and p > start:
            break
        if num == 0x00B0:
            v = struct.unpack_from('<4H4HH9HHHHH', pay, 0)
            cchName, cchData = v[-2], v[-1]
            q = 44
            name, q = text(pay, q, cchName) if 0 < cchName < 0x8000 else ('', q)
            data, q = text(pay, q, cchData) if 0 < cchData < 0x8000 else ('', q)
            fields = v[4:8] + v[9:18] + (v[18] & 0x03FB, v[19])
            print('V %d %s %s|%s' % (index, ' '.join(str(x) for x in v[0:4] + fields), name, data))
            view = {'lines': 0, 'rw': v[12], 'col': v[13]}
        if view is None:
            continue
        if num == 0x00B1:
            print('D %d %d %d %d' % struct.unpack_from('<hHHH', pay, 0))
        elif num == 0x00C5:
            a = struct.unpack_from('<h5HH', pay, 0)
            name = text(pay, 14, a[6])[0] if 0 < a[6] < 0x8000 else ''
            print('A %s %s' % (' '.join(str(x) for x in a[:6]), name))
        elif num == 0x00B5:
            n = view['rw'] if view['lines'] == 0 else view['col']
            view['lines'] += 1
            items, q = [], 0
            while q + 8 + 2 * n <= len(pay):
                head = struct.unpack_from('<4H', pay, q)
                idx = struct.unpack_from('<%dH' % n, pay, q + 8)
                items.append('%d %d %d %d:%s' % (head[0], head[1], head[2], head[3] & 0x1FF7,
                                                 ','.join(str(i) for i in idx)))
                q += 8 + 2 * n
            print('L %d: %s' % (len(items), ' '.join(items)))
        print('R %04x %s' % (num, pay.hex()))

for entry in sorted(f.listdir()):
    if len(entry) == 2 and entry[0] == '_SX_DB_CUR':
        print('S %s' % entry[1])
        for _, num, pay in records(f.openstream('/'.join(entry)).read()):
            print('K %04x %s' % (num, pay.hex()))
)PY";

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    char two[3];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

std::string Shown(const XlString* s) {
    std::string out;
    if (!s) return out;
    char escaped[5];
    for (char16_t c : s->ToU16()) {
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            std::snprintf(escaped, sizeof escaped, "\\x%02x", unsigned(c & 0xFF));
            out += escaped;
        }
    }
    return out;
}

// The peer's lines that start with one of the letters.
std::vector<std::string> Lines(const std::string& peer, const std::string& letters) {
    std::vector<std::string> out;
    std::istringstream in(peer);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || letters.find(line[0]) == std::string::npos) continue;
        out.push_back(line);
    }
    return out;
}

std::string RecordLine(char letter, const XlRecord& record, const std::vector<uint8_t>& payload) {
    char number[8];
    const auto* generic = dynamic_cast<const XlGenericRecord*>(&record);
    std::snprintf(number, sizeof number, "%04x", generic ? generic->FileRecordNumber() : record.RecordNumber());
    return std::string(1, letter) + " " + number + " " + Hex(payload);
}

// The lines the reader's records give, in the peer's form; each record's "R" line
// holds what the writer visitor makes of it.
std::vector<std::string> Describe(const XlCollection& group, int sheet, char letter) {
    std::vector<std::string> out;
    int lines = 0;
    const XlSxView* view = nullptr;
    for (uint32_t i = 0; i < group.Count(); ++i) {
        XlRecord* record = group.Record(i);
        std::ostringstream line;
        if (auto* s = dynamic_cast<XlSxIDStm*>(record)) {
            line << "C " << int16_t(s->GetStreamId());
        } else if (auto* r = dynamic_cast<XlDConRef*>(record)) {
            line << "F " << r->Range()->firstRow << ' ' << r->Range()->lastRow << ' ' << r->Range()->firstColumn << ' '
                 << r->Range()->lastColumn << ' ' << Shown(r->File());
        } else if (auto* v = dynamic_cast<XlSxView*>(record)) {
            view = v;
            const XlRef& at = *v->Location();
            const unsigned flags = (v->rowGrand ? 1 : 0) | (v->columnGrand ? 2 : 0) | (v->autoFormat ? 8 : 0) |
                                   (v->applyNumber ? 0x10 : 0) | (v->applyFont ? 0x20 : 0) |
                                   (v->applyAlignment ? 0x40 : 0) | (v->applyBorder ? 0x80 : 0) |
                                   (v->applyPattern ? 0x100 : 0) | (v->applyWidthHeight ? 0x200 : 0);
            line << "V " << sheet << ' ' << at.firstRow << ' ' << at.lastRow << ' ' << at.firstColumn << ' '
                 << at.lastColumn << ' ' << v->firstHeaderRow << ' ' << v->firstDataRow << ' ' << v->firstDataColumn
                 << ' ' << v->cacheIndex << ' ' << v->dataAxis << ' ' << v->dataPosition << ' ' << v->fields << ' '
                 << v->rowFields << ' ' << v->columnFields << ' ' << v->pageFields << ' ' << v->dataFields << ' '
                 << v->rowLines << ' ' << v->columnLines << ' ' << flags << ' ' << v->autoFormatIndex << ' '
                 << Shown(v->Name()) << '|' << Shown(v->DataName());
        } else if (auto* d = dynamic_cast<XlSxVd*>(record)) {
            unsigned sub = (d->subtotals[0] || d->subtotals[12]) ? 1 : 0;
            for (int bit = 1; bit <= 11; ++bit) sub |= d->subtotals[bit] ? 1u << bit : 0;
            line << "D " << d->axis << ' ' << d->subtotalCount << ' ' << sub << ' ' << d->itemCount;
        } else if (auto* a = dynamic_cast<XlSxDI*>(record)) {
            line << "A " << int16_t(a->field) << ' ' << a->function << ' ' << a->displayFormat << ' ' << a->baseField
                 << ' ' << a->baseItem << ' ' << a->numberFormat << ' ' << Shown(a->Name());
        } else if (auto* li = dynamic_cast<XlSxLi*>(record)) {
            EXPECT_EQ(li->indexCount, view ? int16_t(lines == 0 ? view->rowFields : view->columnFields) : -2);
            ++lines;
            line << "L " << li->LineItemCount() << ':';
            for (uint32_t n = 0; n < li->LineItemCount(); ++n) {
                const XlSXLineItem& item = *li->GetLineItem(n);
                line << ' ' << item.words[0] << ' ' << item.words[1] << ' ' << item.words[2] << ' ' << item.words[3]
                     << ':';
                for (uint32_t k = 0; k < item.Indexes().Count(); ++k)
                    line << (k ? "," : "") << item.Indexes().Values()[k];
            }
        }
        if (!line.str().empty()) out.push_back(line.str());
        out.push_back(RecordLine(letter, *record, xlspayload::Payload(xlspayload::Write(*record))));
    }
    return out;
}

// A workbook with pivot tables and what it holds.
struct PivotWorkbook {
    const char* path;
    std::vector<std::string> cacheStreams;  // one per SXSTREAMID group
    std::vector<size_t> tableRecords;       // records of each pivot table of the sheet
    std::map<uint16_t, int> cacheRecords;   // records with a class of their own, in all cache streams
};

const PivotWorkbook kWorkbooks[] = {
    // One cache; a table of rows, columns and one data field and a table of rows
    // and one data field: SXVIEW, 3 x (SXVD, its SXVI, SXVDEX), SXIVD for each
    // axis in use, SXDI, two SXLI, SXEX and the tag record, which stays generic.
    {"fixtures/sheet/sheet_pivot.xls", {"0001"}, {29, 29}, {{0x00C6, 1}, {0x0122, 1}, {0x01BB, 3}, {0x00CD, 6}}},
    // Two caches; a page field (SXPI, generic) and two data fields, and nested row
    // fields with subtotal items.
    {"fixtures/sheet/sheet_pivot_options.xls",
     {"0001", "0002"},
     {30, 30},
     {{0x00C6, 2}, {0x0122, 2}, {0x01BB, 6}, {0x00CD, 12}}},
};

void PrintTo(const PivotWorkbook& workbook, std::ostream* out) { *out << workbook.path; }

class PivotFixture : public ::testing::TestWithParam<PivotWorkbook> {
protected:
    void SetUp() override {
        InstallDefaultFileOps();
        peer = RunPythonOn(kPeer, GetParam().path);
        if (peer.empty()) GTEST_SKIP() << "no python3 with olefile";
        ASSERT_EQ(peer.find("Traceback"), std::string::npos) << peer;
        ASSERT_EQ(reader.Open(GetParam().path, u""), 0);
    }
    std::string peer;
    XlBinaryReader reader;
};

// The globals hold a group per pivot cache: its stream number, its source type and
// its source range on the data sheet; the last group ends at USESELFS. Every
// record of it is written back to the bytes it was read from.
TEST_P(PivotFixture, PivotCachesOfTheGlobals) {
    XlPivotInfoTable caches;
    reader.ReadPivotInfos(&caches);
    ASSERT_EQ(caches.PivotInfoCount(), GetParam().cacheStreams.size());
    std::vector<std::string> described;
    for (uint32_t i = 0; i < caches.PivotInfoCount(); ++i) {
        const XlPivotInfo& cache = *caches.GetPivotInfo(i);
        ASSERT_EQ(cache.Count(), 3u);
        EXPECT_EQ(dynamic_cast<XlSxIDStm*>(cache.Record(0))->GetStreamId(), i + 1);
        EXPECT_EQ(dynamic_cast<XlSxVs*>(cache.Record(1))->GetSourceType(), 1);
        const auto* source = dynamic_cast<XlDConRef*>(cache.Record(2));
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->Range()->lastColumn, 2);
        EXPECT_EQ(source->File()->ToU16(), u"\x02"
                                            u"Data");
        const std::vector<std::string> lines = Describe(cache, -1, 'G');
        described.insert(described.end(), lines.begin(), lines.end());
    }
    EXPECT_EQ(described, Lines(peer, "CFG"));

    // A second call gives the same caches again.
    XlPivotInfoTable again;
    reader.ReadPivotInfos(&again);
    EXPECT_EQ(again.PivotInfoCount(), GetParam().cacheStreams.size());
}

// The pivot sheet holds two pivot tables: one call reads each, a third call reads
// nothing, and the data sheet has none. The views, fields, data items and line
// items (each read with its view's row or column field count) are those the
// second reading finds, and every record writes back unchanged.
TEST_P(PivotFixture, PivotTablesOfTheSheetOneByOne) {
    reader.SelectSubstream(0);
    XlPivotTable none;
    reader.ReadPivotTable(&none);
    EXPECT_EQ(none.Count(), 0u);

    reader.SelectSubstream(1);
    std::vector<std::string> described;
    std::vector<size_t> counts;
    for (int call = 0; call < 3; ++call) {
        XlPivotTable table;
        reader.ReadPivotTable(&table);
        counts.push_back(table.Count());
        const std::vector<std::string> lines = Describe(table, 1, 'R');
        described.insert(described.end(), lines.begin(), lines.end());
    }
    std::vector<size_t> expectedCounts = GetParam().tableRecords;
    expectedCounts.push_back(0);
    EXPECT_EQ(counts, expectedCounts);
    const std::vector<std::string> expected = Lines(peer, "VDALR");
    EXPECT_EQ(described.size(), expected.size());
    for (size_t i = 0; i < std::min(described.size(), expected.size()); ++i) EXPECT_EQ(described[i], expected[i]);
}

// The pivot cache streams: the records the model has classes for (SXDB, SXDBEX,
// SXFDBTYPE, SXSTRING) read and write back to their bytes; field, value and index
// records stay generic.
TEST_P(PivotFixture, RecordsOfTheCacheStreams) {
    std::vector<std::string> walked;
    std::map<uint16_t, int> kept;
    for (const std::string& name : GetParam().cacheStreams) {
        walked.push_back("S " + name);
        std::vector<uint8_t> cacheStream;
        {
            SsrwOORootStorage& root = *reader.GetRootStorage();
            std::unique_ptr<SsrwOOStorage> caches(root.OpenStorage(u"_SX_DB_CUR"));
            ASSERT_NE(caches, nullptr);
            std::unique_ptr<SsrwOOStorageStream> s(caches->OpenStream(name.c_str()));
            ASSERT_NE(s, nullptr);
            cacheStream.resize(s->Remaining());
            uint32_t n = uint32_t(cacheStream.size());
            s->Read(cacheStream.data(), n);
        }
        uint8_t* buffer = cacheStream.data();
        std::unique_ptr<SsrwOOMemoryStream> stream(SsrwOOMemoryStream::Create(buffer, uint32_t(cacheStream.size())));
        XlParserVisitor parser(stream.get());
        parser.SetSkipGeneric(false);
        while (stream->Remaining() >= 4) {
            XlHeader h;
            parser.ReadHeader(h, XlVersion::Biff8);
            const uint32_t start = stream->Tell();
            std::unique_ptr<XlRecord> record(MakeRecord(h));
            record->Accept(parser);
            std::vector<uint8_t> original(cacheStream.begin() + start, cacheStream.begin() + start + h.length);
            walked.push_back(RecordLine('K', *record, original));
            if (dynamic_cast<XlGenericRecord*>(record.get()) || h.recordNumber == 0x000A) continue;
            EXPECT_EQ(xlspayload::Payload(xlspayload::Write(*record)), original)
                << name << " record " << std::hex << h.recordNumber;
            ++kept[h.recordNumber];
        }
    }
    EXPECT_EQ(walked, Lines(peer, "SK"));
    EXPECT_EQ(kept, GetParam().cacheRecords);
}

INSTANTIATE_TEST_SUITE_P(Workbooks, PivotFixture, ::testing::ValuesIn(kWorkbooks),
                         [](const ::testing::TestParamInfo<PivotWorkbook>& info) {
                             return info.index == 0 ? std::string("Plain") : std::string("Options");
                         });

// What the second workbook's options look like in the records: the page field's
// hidden items, the data field on the columns, two subtotals of the outer row
// field, the inner field's top-two display and the share of the column.
TEST(PivotFixtureOptions, OptionsAsTheRecordsHoldThem) {
    InstallDefaultFileOps();
    XlBinaryReader reader;
    ASSERT_EQ(reader.Open("fixtures/sheet/sheet_pivot_options.xls", u""), 0);
    reader.SelectSubstream(1);
    XlPivotTable paged, nested;
    reader.ReadPivotTable(&paged);
    reader.ReadPivotTable(&nested);
    ASSERT_GT(paged.Count(), 0u);
    ASSERT_GT(nested.Count(), 0u);

    const auto& pagedView = *dynamic_cast<XlSxView*>(paged.Record(0));
    EXPECT_EQ(pagedView.Name()->ToU16(), u"Paged");
    EXPECT_EQ(pagedView.pageFields, 1);
    EXPECT_EQ(pagedView.dataFields, 2);
    int hidden = 0, dataLayout = 0;
    for (uint32_t i = 0; i < paged.Count(); ++i) {
        if (auto* item = dynamic_cast<XlSxVi*>(paged.Record(i))) hidden += item->hidden ? 1 : 0;
        if (auto* axis = dynamic_cast<XlSxIVd*>(paged.Record(i)))
            for (uint32_t k = 0; k < axis->Fields().Count(); ++k) dataLayout += axis->Fields().Values()[k] == 0xFFFE;
    }
    // South and East outside the page's North, and the hidden Plums.
    EXPECT_EQ(hidden, 3);
    EXPECT_EQ(dataLayout, 1);

    const auto& nestedView = *dynamic_cast<XlSxView*>(nested.Record(0));
    EXPECT_EQ(nestedView.rowFields, 2);
    const auto& region = *dynamic_cast<XlSxVd*>(nested.Record(1));
    EXPECT_EQ(region.subtotalCount, 2);
    EXPECT_TRUE(region.subtotals[1] && region.subtotals[2]);
    EXPECT_FALSE(region.subtotals[0]);
    const XlSxVdEx* topTwo = nullptr;
    const XlSxDI* share = nullptr;
    const XlSxLi* rows = nullptr;
    for (uint32_t i = 0; i < nested.Count(); ++i) {
        if (auto* ex = dynamic_cast<XlSxVdEx*>(nested.Record(i)); ex && ex->GetFlag11()) topTwo = ex;
        if (auto* di = dynamic_cast<XlSxDI*>(nested.Record(i))) share = di;
        if (auto* li = dynamic_cast<XlSxLi*>(nested.Record(i)); li && !rows) rows = li;
    }
    ASSERT_NE(topTwo, nullptr);
    EXPECT_TRUE(topTwo->GetFlag12());
    // The top list shows two items; the count stands in the top byte of the flags.
    EXPECT_EQ(topTwo->GetOtherFlags() >> 24, 2u);
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->displayFormat, 6);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->indexCount, 2);
    ASSERT_GT(rows->LineItemCount(), 0u);
    EXPECT_EQ(rows->GetLineItem(0)->Indexes().Count(), 2u);
}

}  // namespace
