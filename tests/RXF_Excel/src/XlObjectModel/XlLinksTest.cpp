// External references: SUPBOOK types and lengths, external-name kinds, strings that
// change owner, deep copies of links, and the XTI lookup for sheet ranges.
#include <gtest/gtest.h>

#include "RXF_Excel/src/XlObjectModel/XlLinks.h"
#include "base/core/CsException.h"

namespace {
XlString* Text(const char* s) {
    auto* t = new XlString();
    t->SetAnsiText(s);
    return t;
}
}  // namespace

TEST(XlSupBook, TypeFromPayloadAndLength) {
    struct Case {
        int32_t payload;
        uint16_t marker;
        uint32_t path;
        uint16_t sheets;
        int32_t type;
    } cases[] = {
        {4, 0x0401, 0, 3, XlLinkType::Internal}, {4, 0x3A01, 0, 1, XlLinkType::AddIn},
        {12, 0, 10, 0, XlLinkType::DdeOle},      {30, 0, 10, 2, XlLinkType::External},
        {2, 0, 0, 0, XlLinkType::Unknown},
    };
    for (const Case& c : cases) {
        XlSupBook s(XlHeader(0x01AE, c.payload, 9));
        s.sheetCount = c.sheets;
        s.DeriveType(c.payload, c.marker, c.path);
        EXPECT_EQ(s.type, c.type) << c.payload;
        if (c.payload == 4) EXPECT_EQ(s.ComputeLength(), 4);
    }
    XlSupBook external;
    external.type = XlLinkType::External;
    external.SetFileName(Text("book.xls"));
    external.AddSheetName(Text("One"));
    external.AddSheetName(Text("Two"));
    EXPECT_EQ(external.ComputeLength(), 2 + 11 + 6 + 6);
    EXPECT_THROW(external.GetSheetName(2), CsException);
}

TEST(XlSupBook, StringsLentToALinkOutliveTheRecord) {
    XlLink link;
    {
        XlSupBook s;
        s.SetFileName(Text("path"));
        s.AddSheetName(Text("Sheet1"));
        link.SetFileName(s.FileName());
        link.AddSheetName(s.GetSheetName(0));
        s.ownsFileName = false;
        s.ownsSheetNames = false;
    }
    EXPECT_EQ(link.FileName()->ToU16(), u"path");
    EXPECT_EQ(link.GetSheetName(0)->ToU16(), u"Sheet1");
}

TEST(XlExternName, KindsAndLengths) {
    struct Case {
        bool advise, ole, oleLink, builtIn;
        int32_t kind;
    } cases[] = {
        {false, false, true, false, 2}, {false, true, true, false, 3}, {true, false, false, false, 1},
        {false, false, false, false, 0}, {true, false, false, true, 3},
    };
    for (const Case& c : cases) {
        XlExternName n(XlHeader(0x0023, 0, 9));
        n.wantAdvise = c.advise, n.ole = c.ole, n.oleLink = c.oleLink, n.builtIn = c.builtIn;
        EXPECT_EQ(n.GetKind(), c.kind);
    }
    XlExternName n(XlHeader(0x0023, 0, 9));
    n.SetName(Text("Rate"));
    n.SetFormula(new uint8_t[4]{0x1C, 0x17, 0, 0}, 4);
    EXPECT_EQ(n.ComputeLength(), 6 + 1 + 1 + 4 + 2 + 4);
    n.SetKind(1);
    n.wantAdvise = true;
    auto* number = new XlOper();
    number->type = 1;
    n.AddValue(number);
    auto* text = new XlOper();
    text->type = 2;
    text->SetString(Text("ab"));
    n.AddValue(text);
    EXPECT_EQ(n.GetKind(), 1);
    EXPECT_EQ(n.ComputeLength(), 6 + 6 + 3 + 9 + 6);
    n.SetKind(2);
    EXPECT_EQ(n.GetKind(), 2);
    EXPECT_EQ(n.ComputeLength(), 6 + 6);
    XlOper none;
    EXPECT_EQ(none.ComputeLength(), 0);
}

TEST(XlLink, CacheCountAndDeepCopies) {
    XlLink link;
    link.type = XlLinkType::External;
    link.SetFileName(Text("other.xls"));
    link.AddSheetName(Text("Data"));
    auto* name = new XlExternName(XlHeader(0x0023, 0, 9));
    name->SetName(Text("Total"));
    link.AddExternName(name);
    ChAutoPtr<XlRecord> xct(new XlXct(XlHeader(0x0059, 4, 9)));
    static_cast<XlXct*>(xct.Get())->SetCrnCount(1);
    link.AddCacheRecord(xct);
    auto* crn = new XlCrn(XlHeader(0x005A, 13, 9));
    auto* v = new XlOper();
    v->type = 2;
    v->SetString(Text("x"));
    crn->AddValue(v);
    ChAutoPtr<XlRecord> crnHolder(crn);
    link.AddCacheRecord(crnHolder);
    ChAutoPtr<XlRecord> empty;
    EXPECT_THROW(link.AddCacheRecord(empty), CsException);
    EXPECT_EQ(link.GetCacheRecordCount(), 2u);

    XlLink* copy = CopyLink(link);
    link.Clear();
    ASSERT_NE(copy->FileName(), nullptr);
    EXPECT_EQ(copy->FileName()->ToU16(), u"other.xls");
    EXPECT_EQ(copy->GetSheetName(0)->ToU16(), u"Data");
    EXPECT_EQ(copy->GetExternName(0)->Name()->ToU16(), u"Total");
    ASSERT_EQ(copy->CacheRecords().Count(), 2u);
    auto* copiedCrn = dynamic_cast<XlCrn*>(copy->CacheRecords().Record(1));
    ASSERT_NE(copiedCrn, nullptr);
    EXPECT_EQ(copiedCrn->GetValue(0)->String()->ToU16(), u"x");
    delete copy;

    XlLink skipped;
    skipped.keepCache = false;
    for (int i = 0; i < 3; ++i) skipped.skippedCacheRecords = skipped.GetCacheRecordCount() + 1;
    EXPECT_EQ(skipped.GetCacheRecordCount(), 3u);
}

TEST(XlLinkTable, XtiForSheetsIsFoundOrAddedOnce) {
    XlLinkTableHolder holder;
    EXPECT_EQ(GetXtiForSheets(holder, 1, 0, 3), 0);
    ASSERT_EQ(holder->LinkCount(), 1u);
    EXPECT_EQ(holder->GetLink(0)->type, XlLinkType::Internal);
    EXPECT_EQ(holder->GetLink(0)->sheetCount, 3);
    EXPECT_EQ(GetXtiForSheets(holder, 0, 1, 3), 0);
    EXPECT_EQ(holder->Lookup().XtiCount(), 1u);
    for (auto bad : {std::pair<int, int>{-1, 0}, {0, 3}}) {
        try {
            GetXtiForSheets(holder, bad.first, bad.second, 3);
            FAIL();
        } catch (const CsException& e) {
            EXPECT_EQ(e.code, 22541);
        }
    }
    XlLinkTable loaded;
    auto* external = new XlLink();
    external->type = XlLinkType::External;
    loaded.AddLink(external);
    RebuildLinkTable(holder, loaded, 3);
    ASSERT_EQ(holder->LinkCount(), 2u);
    ASSERT_EQ(holder->Lookup().XtiCount(), 3u);
    for (uint16_t i = 0; i < 3; ++i) {
        const XlXti* x = holder->Lookup().GetXti(i);
        EXPECT_EQ(x->supBook, 1);
        EXPECT_EQ(x->firstSheet, i);
        EXPECT_EQ(x->lastSheet, i);
    }
    std::unique_ptr<XlLinkTable> copy(CopyHeldLinkTable(holder));
    EXPECT_EQ(copy->Lookup().XtiCount(), 3u);
    EXPECT_NE(copy->GetLink(0), holder->GetLink(0));
}
