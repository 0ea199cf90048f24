// Tests of the document properties of binary documents: what is read from real
// documents, what a written summary and user-defined list read back as, and the hyperlink blob.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/cfb/SsrwOO.h"
#include "base/cfb/SsrwPropSet.h"
#include "base/oc/OcSummary.h"
#include "common/LM_FileOperations/LM_FileOperations.h"

namespace {

void InstallFileOps() {
    if (!VRN::LMInstalledFileOperations()) LMInitializerFileOperation{};
}

std::string Temp(const std::string& name) {
    InstallFileOps();
    return FileOps_PathToUtf8(FileOps_TemporaryFileNamed(lmstring(("lumora_oc_" + name).c_str())));
}

std::string Text(const OcText& t) { return std::string(reinterpret_cast<const char*>(t.data), t.length * t.UnitSize()); }

std::u16string Units(const CsString& s) { return std::u16string(s.GetString(), s.GetLength()); }

// A root storage over an engine file, closed (and the file with it) at scope end.
struct Doc {
    void* handle = nullptr;
    SsrwOORootStorage root;
    Doc(const std::string& path, const char* how) {
        InstallFileOps();
        handle = FileOps_fopen(path.c_str(), how);
        EXPECT_NE(handle, nullptr) << path;
        if (!handle) return;
        if (std::strcmp(how, "w+b") == 0)
            root.Create(handle);
        else
            root.Open(handle, std::strcmp(how, "rb") == 0 ? SSRW_READ : SSRW_READWRITE);
    }
    ~Doc() {
        if (root.IsOpen()) root.Close(false);
        if (handle) FileOps_fclose(handle);
    }
};

ChFileTime Ft(uint64_t v) { return ChFileTime{uint32_t(v), uint32_t(v >> 32)}; }
uint64_t Value(const ChFileTime& t) { return (uint64_t(t.highDateTime) << 32) | t.lowDateTime; }

TEST(OcSummary, ReadsTheSetsOfARealPresentation) {
    OcSummary s;
    OcCustomPropertyList custom;
    {
        Doc d("fixtures/slides/slides_minimal.ppt", "rb");
        OcReadSummary(d.root, nullptr, s);
        OcReadCustomProperties(d.root, nullptr, custom);
    }
    EXPECT_EQ(s.title.codePage, 65001);
    EXPECT_EQ(Text(s.title), "Minimal");
    EXPECT_EQ(Text(s.author), "Lumora fixture generator");
    EXPECT_EQ(s.comments.length, 0u);
    // 2024-05-06 07:08:09 UTC, as olefile reads it.
    EXPECT_EQ(Value(s.created) / 10000000, 1714979289ull + 11644473600ull);
    EXPECT_EQ(Value(s.editTime), 0u);
    EXPECT_EQ(s.thumbnail.size, 442416u);
    EXPECT_EQ(s.hyperlinks.GetCount(), 0u);  // an empty hyperlink list
    // Its user-defined names all begin with _PID_.
    EXPECT_EQ(custom.codePage, 65001);
    EXPECT_EQ(custom.properties.GetCount(), 0u);
}

TEST(OcSummary, ReadsTheHyperlinksOfARealPresentation) {
    OcSummary s;
    {
        Doc d("fixtures/slides/slides_deck.ppt", "rb");
        OcReadSummary(d.root, nullptr, s);
    }
    EXPECT_EQ(Text(s.title), "Fixture deck");
    ASSERT_EQ(s.hyperlinks.GetCount(), 1u);
    EXPECT_EQ(Units(s.hyperlinks[0]->address), u"https://example.com/slides");
    EXPECT_EQ(s.hyperlinks[0]->subAddress.GetLength(), 0u);
    EXPECT_EQ(s.hyperlinks[0]->hash, 7);
    EXPECT_EQ(s.hyperlinks[0]->application, 6);
}

TEST(OcSummary, UserDefinedPropertiesAreReadByTheirDictionaryNames) {
    OcCustomPropertyList custom;
    {
        Doc d("fixtures/sheet/sheet_numfmt.gnumeric.xls", "rb");
        OcReadCustomProperties(d.root, nullptr, custom);
    }
    EXPECT_EQ(custom.codePage, 1252);
    ASSERT_EQ(custom.properties.GetCount(), 2u);
    EXPECT_STREQ(custom.properties[0]->name, "dc:language");
    EXPECT_STREQ(reinterpret_cast<const char*>(custom.properties[0]->value.GetData()), "en-US");
    EXPECT_STREQ(custom.properties[1]->name, "meta:initial-creator");
    EXPECT_STREQ(reinterpret_cast<const char*>(custom.properties[1]->value.GetData()), "openpyxl");
}

TEST(OcSummary, DocumentsWithoutPropertySetsReadEmpty) {
    std::string path = Temp("summary_bare.doc");
    { Doc d(path, "w+b"); }
    OcSummary s;
    OcCustomPropertyList custom;
    Doc d(path, "rb");
    OcReadSummary(d.root, nullptr, s);
    OcReadCustomProperties(d.root, nullptr, custom);
    EXPECT_EQ(s.title.length, 0u);
    EXPECT_EQ(s.title.codePage, 1252);
    EXPECT_EQ(custom.properties.GetCount(), 0u);
}

TEST(OcSummary, WrittenSummaryAndUserListReadBackWhole) {
    std::string path = Temp("summary_round.doc");
    {
        OcSummary s;
        s.title.codePage = 1252;
        s.title.Assign("Plan", 4);
        s.title.length = 4;
        s.company.codePage = 1252;
        s.company.Assign("Example Ltd", 11);
        s.company.length = 11;
        s.editTime = Ft(6000000000ull);  // ten minutes of editing
        s.created = Ft(129754300290000000ull);
        s.lastPrinted = Ft(100000000000000000ull);  // a date before 1970
        s.linksDirty = true;
        s.hyperlinkBase.codePage = 1252;
        s.hyperlinkBase.Assign("http://b/", 9);
        s.hyperlinkBase.length = 9;
        std::vector<uint8_t> thumb(100);
        for (size_t i = 0; i < thumb.size(); ++i) thumb[i] = uint8_t(i * 7);
        s.thumbnail.Assign(thumb.data(), 100);
        auto* link = new OcHyperlink;
        link->hash = 11;
        link->info = -2;
        link->address.Append(u"http://x/y", 10);
        link->subAddress.Append(u"a", 1);
        s.hyperlinks.Append(link);

        OcCustomPropertyList custom;
        custom.codePage = 1252;
        const char* names[] = {"Owner", "Ref"};
        for (const char* n : names) {
            auto* p = new OcCustomProperty;
            p->name = new char[std::strlen(n) + 1];
            std::strcpy(p->name, n);
            SsrwPropVariantSetString(&p->value.Variant(), n, uint32_t(std::strlen(n)));
            custom.properties.Append(p);
        }
        Doc d(path, "w+b");
        OcWriteSummary(d.root, s);
        OcWriteCustomProperties(d.root, custom);
    }
    OcSummary s;
    OcCustomPropertyList custom;
    {
        Doc d(path, "rb");
        OcReadSummary(d.root, nullptr, s);
        OcReadCustomProperties(d.root, nullptr, custom);
    }
    EXPECT_EQ(Text(s.title), "Plan");
    EXPECT_EQ(Text(s.company), "Example Ltd");
    EXPECT_EQ(Value(s.editTime), 6000000000ull);
    EXPECT_EQ(Value(s.created), 129754300290000000ull);
    EXPECT_EQ(Value(s.lastPrinted), 100000000000000000ull);
    EXPECT_EQ(Value(s.lastSaved), 0u);
    EXPECT_TRUE(s.linksDirty);
    EXPECT_FALSE(s.scale);
    EXPECT_EQ(s.hyperlinkBase.codePage, 1);
    ASSERT_EQ(s.hyperlinkBase.length, 9u);
    EXPECT_EQ(s.hyperlinkBase.UnitAt(8), uint32_t('/'));
    ASSERT_EQ(s.thumbnail.size, 100u);
    EXPECT_EQ(s.thumbnail.bytes[99], uint8_t(99 * 7));
    ASSERT_EQ(s.hyperlinks.GetCount(), 1u);
    EXPECT_EQ(s.hyperlinks[0]->hash, 11);
    EXPECT_EQ(s.hyperlinks[0]->info, -2);
    EXPECT_EQ(Units(s.hyperlinks[0]->address), u"http://x/y");
    EXPECT_EQ(Units(s.hyperlinks[0]->subAddress), u"a");
    // The user-defined list did not take the hyperlink base's or list's ids.
    ASSERT_EQ(custom.properties.GetCount(), 2u);
    EXPECT_STREQ(custom.properties[0]->name, "Owner");
    EXPECT_STREQ(reinterpret_cast<const char*>(custom.properties[0]->value.GetData()), "Owner");
    EXPECT_STREQ(custom.properties[1]->name, "Ref");
}

TEST(OcSummary, Utf16TextsKeepEveryUnit) {
    std::string path = Temp("summary_utf16.doc");
    const uint8_t units[] = {'Z', 0, 0x01, 0x01, 0, 0x4E};  // Z, U+0101, U+4E00
    {
        OcSummary s;
        s.title.codePage = 1200;
        s.title.Assign(units, 6);
        s.title.length = 3;
        Doc d(path, "w+b");
        OcWriteSummary(d.root, s);
    }
    OcSummary s;
    Doc d(path, "rb");
    OcReadSummary(d.root, nullptr, s);
    EXPECT_EQ(s.title.codePage, 1200);
    ASSERT_EQ(s.title.length, 3u);
    EXPECT_EQ(s.title.UnitAt(1), 0x101u);
    EXPECT_EQ(s.title.UnitAt(2), 0x4E00u);
}

TEST(OcSummary, CodePagesAreCheckedAndDecideTextLengths) {
    const struct {
        uint16_t summaryCp, documentCp;
        uint16_t titleCp, categoryCp;
        uint32_t titleLength;
    } cases[] = {
        {1252, 1251, 1252, 1251, 3},
        // Three bytes set as 8-bit text in a UTF-16 set come back as their whole
        // counted length (the text and the first terminator byte): two units.
        {1200, 1201, 1200, 1252, 2},
        {1201, 0, 1201, 1252, 1},     // the summary's own code page is not checked
        {0, 65001, 1252, 65001, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.summaryCp);
        std::string path = Temp("summary_cp.doc");
        {
            Doc d(path, "w+b");
            SsrwOOSetProperty(d.root, 1, 1, SSRW_KIND_I2, &c.summaryCp);
            SsrwOOSetProperty(d.root, 2, 1, SSRW_KIND_I2, &c.documentCp);
            SsrwOOSetProperty(d.root, 1, 2, SSRW_KIND_STRING, "abc");
            SsrwOOSetProperty(d.root, 2, 2, SSRW_KIND_STRING, "xy");
            const uint16_t one = 1;
            SsrwOOSetProperty(d.root, 2, 11, SSRW_KIND_BOOL, &one);
        }
        OcSummary s;
        Doc d(path, "rb");
        OcReadSummary(d.root, nullptr, s);
        EXPECT_EQ(s.title.codePage, c.titleCp);
        EXPECT_EQ(s.category.codePage, c.categoryCp);
        EXPECT_EQ(s.title.length, c.titleLength);
        EXPECT_TRUE(s.scale);  // a flag stored as 1 reads as true
    }
}

TEST(OcSummary, HyperlinkBlobLayoutAndBoundedReading) {
    ChVector<OcHyperlink*> links;
    auto* four = new OcHyperlink;
    four->address.Append(u"abcd", 4);
    auto* five = new OcHyperlink;
    five->address.Append(u"abcde", 5);
    links.Append(four);
    links.Append(five);
    std::vector<uint8_t> blob;
    OcLayOutHyperlinks(links, blob);
    EXPECT_EQ(blob[0], 12);
    // First address: type 31, count 5, 4 units, a NUL unit, 2 padding bytes.
    const size_t first = 4 + 32;
    EXPECT_EQ(blob[first], 31);
    EXPECT_EQ(blob[first + 4], 5);
    EXPECT_EQ(blob[first + 8 + 6], 'd');
    EXPECT_EQ(blob[first + 8 + 8], 0);
    const size_t sub = first + 8 + 12;
    EXPECT_EQ(blob[sub], 31);  // no padding left between: 8 + 10 + 2
    // Second hyperlink's address: count 6, 5 units and a NUL unit, no padding.
    const size_t secondSub = sub + 8 + 2 + 2;  // empty sub-address: count 1, NUL unit, padding
    const size_t second = secondSub + 32;
    EXPECT_EQ(blob[second], 31);
    EXPECT_EQ(blob[second + 4], 6);
    EXPECT_EQ(blob.size(), second + 8 + 12 + 8 + 4);

    ChVector<OcHyperlink*> back;
    OcParseHyperlinks(blob.data(), uint32_t(blob.size()), back);
    ASSERT_EQ(back.GetCount(), 2u);
    EXPECT_EQ(Units(back[1]->address), u"abcde");

    blob[0] = 13;  // 13 elements still make two hyperlinks
    OcParseHyperlinks(blob.data(), uint32_t(blob.size()), back);
    EXPECT_EQ(back.GetCount(), 2u);
    blob[0] = 0xFF;
    blob[3] = 0x7F;  // a count far beyond the blob
    OcParseHyperlinks(blob.data(), uint32_t(blob.size()), back);
    EXPECT_EQ(back.GetCount(), 2u);
    for (size_t cut = 0; cut < blob.size(); ++cut) {
        std::vector<uint8_t> part(blob.begin(), blob.begin() + long(cut));
        OcParseHyperlinks(part.data(), uint32_t(part.size()), back);
        EXPECT_LE(back.GetCount(), 2u);
    }
    for (OcHyperlink* l : back) delete l;
    for (OcHyperlink* l : links) delete l;
}

}  // namespace

namespace {

TEST(OcSummary, UserDefinedPropertiesComeFromTheNamedPropertyStorage) {
    std::string path = Temp("summary_child.doc");
    {
        Doc d(path, "w+b");
        SsrwStorage* child = nullptr;
        ASSERT_EQ(SsrwCreateStorage(SsrwOORootHandle(d.root), L"Props", &child), 0);
        {
            std::unique_ptr<SsrwOOPropertySet> set(SsrwOOOpenPropertySet(child, kSsrwUserDefinedProperties));
            SsrwOOPropValue v;
            SsrwPropVariantSetString(&v.Variant(), "inside", 6);
            set->SetValue(2, v);
            set->SetName(2, "Where");
        }
        // Closing the storage writes its property sets.
        ASSERT_EQ(SsrwCloseStorage(&child), 0);
        OcCustomPropertyList atRoot;
        auto* p = new OcCustomProperty;
        p->name = new char[7];
        std::strcpy(p->name, "AtRoot");
        p->value.SetInt16(5);
        atRoot.properties.Append(p);
        OcWriteCustomProperties(d.root, atRoot);
    }
    for (const char16_t* name : {u"Props", u"Missing"}) {
        OcCustomPropertyList custom;
        Doc d(path, "rb");
        OcReadCustomProperties(d.root, name, custom);
        if (name[0] == u'P') {
            ASSERT_EQ(custom.properties.GetCount(), 1u);
            EXPECT_STREQ(custom.properties[0]->name, "Where");
            EXPECT_STREQ(reinterpret_cast<const char*>(custom.properties[0]->value.GetData()), "inside");
        } else {
            // Without that storage, the root's own set.
            ASSERT_EQ(custom.properties.GetCount(), 1u);
            EXPECT_STREQ(custom.properties[0]->name, "AtRoot");
            EXPECT_EQ(custom.properties[0]->value.GetInt16(), 5);
        }
    }
}

// What olefile's get_metadata() reads of the texts and times equals what the
// summary holds. Skipped where Debian's python3 with olefile is not installed.
TEST(OcSummary, TextsAndTimesEqualOlefilesMetadata) {
    if (std::system("/usr/bin/python3 -c 'import olefile' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "olefile under /usr/bin/python3 is not installed";
    const char* files[] = {"fixtures/word/word_kitchen_sink.doc", "fixtures/sheet/sheet_formulas.xls",
                           "fixtures/sheet/sheet_numfmt.gnumeric.xls", "fixtures/slides/slides_deck.ppt"};
    for (const char* path : files) {
        SCOPED_TRACE(path);
        std::string script = std::string(LUMORA_SOURCE_DIR) + "/tests/base/cfb/olefile_propsets.py";
        FILE* p = popen(("/usr/bin/python3 '" + script + "' '" + path + "'").c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::set<std::string> peer;
        char line[4096];
        while (std::fgets(line, sizeof line, p)) {
            std::string l(line);
            if (!l.empty() && l.back() == '\n') l.pop_back();
            peer.insert(l);
        }
        ASSERT_EQ(pclose(p), 0);

        OcSummary s;
        {
            Doc d(path, "rb");
            OcReadSummary(d.root, nullptr, s);
        }
        auto hex = [](const OcText& t) {
            std::string out = "x:";
            char two[3];
            for (uint32_t i = 0; i < t.length; ++i) {
                std::snprintf(two, sizeof two, "%02x", t.data[i]);
                out += two;
            }
            return out;
        };
        const struct {
            const char* key;
            const OcText* text;
        } texts[] = {{"S 2 ", &s.title},       {"S 3 ", &s.subject},  {"S 4 ", &s.author},  {"S 5 ", &s.keywords},
                     {"S 6 ", &s.comments},    {"S 7 ", &s.templateName}, {"S 8 ", &s.lastAuthor},
                     {"S 9 ", &s.revNum},      {"S 18 ", &s.appName}, {"D 2 ", &s.category}, {"D 3 ", &s.presFormat},
                     {"D 14 ", &s.manager},    {"D 15 ", &s.company}};
        for (const auto& t : texts) {
            // olefile reports a stored empty string as x: and an absent one not at all.
            if (t.text->length == 0) continue;
            EXPECT_TRUE(peer.count(t.key + hex(*t.text))) << t.key << hex(*t.text);
        }
        const struct {
            const char* key;
            const ChFileTime* time;
        } times[] = {{"S 12 ", &s.created}, {"S 13 ", &s.lastSaved}};
        for (const auto& t : times) {
            if (Value(*t.time) == 0) continue;
            const int64_t seconds = int64_t(Value(*t.time) / 10000000) - 11644473600LL;
            EXPECT_TRUE(peer.count(t.key + ("t:" + std::to_string(seconds)))) << t.key << seconds;
        }
    }
}

}  // namespace
