// The formula token parser and shared-formula resolution: token sizes and the
// rewrite of relative references on hand-made formulas, the base-formula table's
// slots, and every shared formula of a LibreOffice workbook resolved per cell.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "RXF_Excel/src/XlObjectModel/XlFormulaProcessor.h"
#include "base/core/CsException.h"
#include "XlTestStreams.h"

namespace {
std::vector<std::unique_ptr<XlPtg>> AllTokens(XlPtgParser& p) {
    std::vector<std::unique_ptr<XlPtg>> out;
    while (XlPtg* t = p.NextToken()) out.emplace_back(t);
    return out;
}

uint16_t W(const std::vector<uint8_t>& v, size_t at) { return uint16_t(v[at] | v[at + 1] << 8); }
}  // namespace

TEST(XlPtgParser, RewritesRelativeReferencesForTheBaseCell) {
    struct Case {
        std::vector<uint8_t> in;
        uint16_t row, column;
        std::vector<uint8_t> out;
    } cases[] = {
        // both relative: row 2 + 10, column 1 + 3
        {{0x2C, 0x02, 0x00, 0x01, 0xC0}, 10, 3, {0x24, 0x0C, 0x00, 0x04, 0xC0}},
        // column relative only; column (1 + 255) mod 256
        {{0x2C, 0x02, 0x00, 0x01, 0x40}, 10, 255, {0x24, 0x02, 0x00, 0x00, 0x40}},
        // a negative row offset (0xFFFF) from row 5
        {{0x4C, 0xFF, 0xFF, 0x00, 0x80}, 5, 7, {0x44, 0x04, 0x00, 0x00, 0x80}},
        // area, all four shifted, 0x4D becomes 0x45
        {{0x4D, 0x01, 0x00, 0x02, 0x00, 0x01, 0xC0, 0x02, 0xC0}, 100, 10,
         {0x45, 0x65, 0x00, 0x66, 0x00, 0x0B, 0xC0, 0x0C, 0xC0}},
        // absolute and 3-D references stay as they are
        {{0x24, 0x02, 0x00, 0x01, 0xC0, 0x3A, 0x00, 0x00, 0x01, 0x00, 0x01, 0xC0}, 10, 3,
         {0x24, 0x02, 0x00, 0x01, 0xC0, 0x3A, 0x00, 0x00, 0x01, 0x00, 0x01, 0xC0}},
    };
    XlPtgParser p;
    p.Init(9);
    for (auto& c : cases) {
        std::vector<uint8_t> bytes = c.in;
        p.SetFormula(bytes.data(), uint32_t(bytes.size()), uint32_t(bytes.size()));
        p.rewrite = true;
        p.baseRow = c.row;
        p.baseColumn = c.column;
        AllTokens(p);
        EXPECT_EQ(bytes, c.out);
    }
}

TEST(XlPtgParser, TokenSizesKindsAndExtraData) {
    // attribute with choose flag, n = 2 (1 + 2 + 6 bytes); an array of 2 columns
    // and 1 row (a number and a boolean) in the extra data; a function; a string.
    std::vector<uint8_t> b = {0x19, 0x04, 0x02, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00,
                              0x60, 0, 0, 0, 0, 0, 0, 0,
                              0x41, 0x05, 0x00,
                              0x17, 0x02, 0x00, 'h', 'i',
                              0x03};
    const uint32_t cce = uint32_t(b.size());
    const std::vector<uint8_t> extra = {1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 4, 1, 0, 0, 0, 0, 0, 0, 0};
    b.insert(b.end(), extra.begin(), extra.end());
    XlPtgParser p;
    p.Init(9);
    p.SetFormula(b.data(), cce, uint32_t(b.size()));
    auto tokens = AllTokens(p);
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[0]->id, 0x19);
    EXPECT_EQ(tokens[0]->kind, XlPtgKind::Control);
    EXPECT_EQ(tokens[1]->id, 0x60);
    EXPECT_EQ(tokens[1]->extra.size(), 3u + 9 + 9);
    EXPECT_EQ(p.ExtraCursor(), cce + 21);
    EXPECT_EQ(tokens[2]->kind, XlPtgKind::Operator);
    EXPECT_EQ(W(tokens[2]->values, 0), 5);
    EXPECT_EQ(tokens[3]->values, (std::vector<uint8_t>{2, 0, 'h', 'i'}));
    EXPECT_EQ(tokens[4]->id, 0x03);
}

TEST(XlPtgParser, UnreadableTokensEndTheStreamAndLaterOnesStayAsTheyWere) {
    // relative ref, then 0x30 (unsupported), then another relative ref
    std::vector<uint8_t> b = {0x2C, 0x01, 0x00, 0x01, 0xC0, 0x30, 0x2C, 0x01, 0x00, 0x01, 0xC0};
    XlPtgParser p;
    p.Init(9);
    p.SetFormula(b.data(), uint32_t(b.size()), uint32_t(b.size()));
    p.rewrite = true;
    p.baseRow = 1;
    p.baseColumn = 1;
    EXPECT_EQ(AllTokens(p).size(), 1u);
    EXPECT_EQ(b[0], 0x24);
    EXPECT_EQ(b[6], 0x2C);
    // memory error tokens are dropped and the next one takes their place
    std::vector<uint8_t> m = {0x27, 0, 0, 0, 0, 0, 0, 0x1E, 0x07, 0x00};
    p.SetFormula(m.data(), uint32_t(m.size()), uint32_t(m.size()));
    auto t = AllTokens(p);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->id, 0x1E);
    // a memory area without its extra data: 3002, no token
    std::vector<uint8_t> mem = {0x26, 0, 0, 0, 0, 0x00, 0x00};
    p.SetFormula(mem.data(), uint32_t(mem.size()), uint32_t(mem.size()));
    EXPECT_EQ(parseFormulaTokens(&p), XlError::MalformedRecord);
    // an extended token of an unknown subtype
    std::vector<uint8_t> ext = {0x18, 0x05};
    p.SetFormula(ext.data(), 2, 2);
    EXPECT_EQ(parseFormulaTokens(&p), XlError::UnsupportedToken);
    // no buffer: no token; a token cut off by the buffer's end: 15
    p.SetFormula(nullptr, 5, 5);
    EXPECT_EQ(p.NextToken(), nullptr);
    std::vector<uint8_t> cut = {0x1F, 0, 0, 0};
    p.SetFormula(cut.data(), 4, 4);
    try {
        p.NextToken();
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 15);
    }
    // a 0x00 byte ends the tokens
    std::vector<uint8_t> end = {0x1E, 1, 0, 0x00, 0x1E, 2, 0};
    p.SetFormula(end.data(), 7, 7);
    EXPECT_EQ(AllTokens(p).size(), 1u);
}

TEST(XlBaseFormulaTable, SlotsAreReusedLowestFirst) {
    XlBaseFormulaTable t;
    for (uint16_t i = 0; i < 3; ++i) t.Add(new XlShrFmla(XlHeader(XlShrFmla::kRecordNumber, 0, 9)), i, 0);
    t.Remove(1, 0);
    EXPECT_EQ(t.FirstFree(), 1u);
    EXPECT_EQ(t.Get(1, 0), nullptr);
    t.Add(new XlArray(XlHeader(XlArray::kRecordNumber, 0, 9)), 7, 7);
    EXPECT_EQ(t.Find(7, 7), 1);
    EXPECT_EQ(t.FirstFree(), 3u);
    std::unique_ptr<XlRecord> wrong(new XlFormula());
    try {
        t.Add(wrong.get(), 0, 0);
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 8000);
    }
    EXPECT_THROW(t.Add(nullptr, 0, 0), CsException);
}

namespace {
XlFormulaInfo* SharedCell(uint16_t baseRow, uint16_t baseColumn) {
    auto* info = new XlFormulaInfo();
    uint8_t* exp = new uint8_t[5]{0x01, uint8_t(baseRow), uint8_t(baseRow >> 8), uint8_t(baseColumn), uint8_t(baseColumn >> 8)};
    info->SetBytes(exp, 5, 5);
    info->state = XlFormulaState::SharedOrArray;
    return info;
}
}  // namespace

TEST(XlFormulaProcessor, SharedRangeGivesEachCellItsOwnCopy) {
    XlFormulaProcessor proc;
    proc.Init(9);
    // rows 40000-40002 of column 1: =A(row) with a relative reference
    auto* shr = new XlShrFmla(XlHeader(XlShrFmla::kRecordNumber, 0, 9));
    shr->range.firstRow = 40000;
    shr->range.lastRow = 40002;
    shr->range.firstColumn = shr->range.lastColumn = 1;
    shr->formula.SetBytes(new uint8_t[5]{0x4C, 0x00, 0x00, 0xFF, 0xC0}, 5, 5);
    std::unique_ptr<XlFormulaInfo> cells[3];
    for (int i = 0; i < 3; ++i) cells[i].reset(SharedCell(40000, 1));
    cells[0]->SetSharedFormula(shr);
    std::unique_ptr<XlFormulaInfo> outside(SharedCell(40000, 1));
    for (int i = 0; i < 2; ++i) proc.Resolve(cells[i].get(), uint16_t(40000 + i), 1);
    proc.Resolve(outside.get(), 50000, 1);
    EXPECT_EQ(outside->Bytes().Bytes()[0], 0x01);  // still the exp token
    EXPECT_NE(proc.Table()->Get(40000, 1), nullptr);
    proc.Resolve(cells[2].get(), 40002, 1);
    EXPECT_EQ(proc.Table()->Get(40000, 1), nullptr);
    for (int i = 0; i < 3; ++i) {
        const uint8_t* b = cells[i]->Bytes().Bytes();
        ASSERT_EQ(cells[i]->Bytes().Size(), 5u);
        EXPECT_EQ(b[0], 0x44);
        EXPECT_EQ(b[1] | b[2] << 8, 40000 + i);
        EXPECT_EQ(b[3], 0x00);
        EXPECT_EQ(b[4], 0xC0);
    }
    EXPECT_NE(cells[0]->Bytes().Bytes(), cells[1]->Bytes().Bytes());
    // a tbl token makes a data table; anything else a plain formula
    std::unique_ptr<XlFormulaInfo> table(SharedCell(1, 1));
    table->Bytes().MutableBytes()[0] = 0x02;
    proc.Resolve(table.get(), 1, 1);
    EXPECT_EQ(table->state, XlFormulaState::DataTable);
}

// Every FORMULA of the LibreOffice workbook's sheet of shared formulas that points at a
// SHRFMLA is resolved in file order: the copies refer to the cells the shared
// formulas mean (B = A*2, C = $A$2 + A, D = D above + A), array cells get the
// array's formula, and each base record leaves the table with its last cell.
TEST(XlFormulaProcessor, SharedFormulasOfALibreOfficeWorkbook) {
    const auto stream = WorkbookStream("fixtures/sheet/sheet_formulas.xls");
    const auto spans = RecordSpans(stream);
    XlFormulaProcessor proc;
    proc.Init(9);
    int resolved = 0, arrays = 0;
    size_t sheetStart = 0;
    for (size_t i = 0; i < spans.size() && spans[i].number != XlShrFmla::kRecordNumber; ++i)
        if (spans[i].number == 0x0809) sheetStart = i;
    ASSERT_GT(sheetStart, 0u);
    for (size_t i = sheetStart + 1; i < spans.size() && spans[i].number != 0x0809; ++i) {
        if (spans[i].number != 0x0006) continue;
        const uint8_t* p = stream.data() + spans[i].start + 4;
        const uint16_t row = uint16_t(p[0] | p[1] << 8), column = uint16_t(p[2] | p[3] << 8);
        const uint16_t cce = uint16_t(p[20] | p[21] << 8);
        const uint32_t size = spans[i].length - 22u;
        if (p[22] != 0x01) continue;
        auto info = std::make_unique<XlFormulaInfo>();
        uint8_t* bytes = new uint8_t[size];
        std::memcpy(bytes, p + 22, size);
        info->SetBytes(bytes, size, cce);
        info->state = XlFormulaState::SharedOrArray;
        if (i + 1 < spans.size() && spans[i + 1].number == XlShrFmla::kRecordNumber) {
            const uint8_t* s = stream.data() + spans[i + 1].start + 4;
            auto* shr = new XlShrFmla(XlHeader(XlShrFmla::kRecordNumber, spans[i + 1].length, 9));
            shr->range.firstRow = uint16_t(s[0] | s[1] << 8);
            shr->range.lastRow = uint16_t(s[2] | s[3] << 8);
            shr->range.firstColumn = s[4];
            shr->range.lastColumn = s[5];
            const uint16_t scce = uint16_t(s[8] | s[9] << 8);
            const uint32_t ssize = spans[i + 1].length - 10u;
            uint8_t* sb = new uint8_t[ssize];
            std::memcpy(sb, s + 10, ssize);
            shr->formula.SetBytes(sb, ssize, scce);
            info->SetSharedFormula(shr);
        } else if (i + 1 < spans.size() && spans[i + 1].number == XlArray::kRecordNumber) {
            const uint8_t* a = stream.data() + spans[i + 1].start + 4;
            auto* array = new XlArray(XlHeader(XlArray::kRecordNumber, spans[i + 1].length, 9));
            array->range.firstRow = uint16_t(a[0] | a[1] << 8);
            array->range.lastRow = uint16_t(a[2] | a[3] << 8);
            array->range.firstColumn = a[4];
            array->range.lastColumn = a[5];
            const uint32_t asize = spans[i + 1].length - 14u;
            uint8_t* ab = new uint8_t[asize];
            std::memcpy(ab, a + 14, asize);
            array->formula.SetBytes(ab, asize, uint16_t(a[12] | a[13] << 8));
            info->SetArray(array);
            ++arrays;
        }
        proc.Resolve(info.get(), row, column);
        XlPtgParser walk;
        walk.Init(9);
        auto& f = info->Bytes();
        walk.SetFormula(f.MutableBytes(), f.TokenLength(), f.Size());
        std::vector<std::pair<int, int>> refs;
        while (XlPtg* t = walk.NextToken()) {
            std::unique_ptr<XlPtg> own(t);
            EXPECT_NE(t->id & 0x1F | 0x20, 0x2C);  // no relative token left
            if ((t->id & 0x1F | 0x20) == 0x24) refs.push_back({W(t->values, 0), W(t->values, 2) & 0xFF});
        }
        SCOPED_TRACE(testing::Message() << "cell " << row << "," << column);
        if (column == 1) {
            EXPECT_EQ(refs, (std::vector<std::pair<int, int>>{{row, 0}}));
        } else if (column == 2) {
            EXPECT_EQ(refs, (std::vector<std::pair<int, int>>{{1, 0}, {row, 0}}));
        } else if (column == 3) {
            EXPECT_EQ(refs, (std::vector<std::pair<int, int>>{{row - 1, 3}, {row, 0}}));
        } else {
            EXPECT_NE(f.Bytes()[0], 0x01);  // an array cell holds the array's formula
        }
        ++resolved;
    }
    EXPECT_EQ(resolved, 20 + 20 + 19 + 12);
    EXPECT_EQ(arrays, 5);
    // Every range ended in the sheet, so every base record has left the table.
    EXPECT_EQ(proc.Table()->HeldCount(), 0u);
}
