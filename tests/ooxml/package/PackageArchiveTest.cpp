// The package archive over real documents and small hand-made packages: content
// types and package relationships at open, relationship parts read and written,
// overrides, part removal through relationships, unreachable parts, bad input.
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include <minizip/zip.h>

#include "common/LM_FileOperations/LM_FaultFileOperations.h"
#include "ooxml/package/PackageArchive.h"
#include "ooxml/package/PackagePartNames.h"
#include "ooxml/runtime/OxNameHash.h"
#include "ooxml/zip/ZipErrors.h"
#include "tests/ooxml/package/PackageTestSupport.h"

using namespace pkgtest;
using namespace VRN::OfficeOpenXML;
using VRN::OOXml::Rels::OpcRelationshipList;

namespace {

const char kRelsHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
const char kTypesHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";

class ArchiveTest : public PackageTest {
protected:
    // A zip of the given entries, in order, deflated.
    fs::path MakeZip(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
        fs::path p = dir / name;
        zipFile z = zipOpen64(p.string().c_str(), APPEND_STATUS_CREATE);
        for (const auto& [entry, data] : entries) {
            zipOpenNewFileInZip64(z, entry.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0);
            zipWriteInFileInZip(z, data.data(), unsigned(data.size()));
            zipCloseFileInZip(z);
        }
        zipClose(z, nullptr);
        return p;
    }
    // The text of an entry of a zip on disk.
    std::string EntryText(const fs::path& zip, const std::string& name) {
        Handle file(zip);
        LMZipArchive reader;
        reader.Open(file.h);
        auto s = reader.OpenEntryStream(L(name), false);
        return s ? ReadAll(*s) : std::string("<none>");
    }
    // Relationships of `relsXml` read as the relationship part of word/document.xml.
    std::vector<MsoxRelationship> ReadDocumentRels(const std::string& relsXml, int* code = nullptr) {
        fs::path zip = MakeZip("rels.zip", {{"word/_rels/document.xml.rels", relsXml}});
        Handle file(zip);
        MsXmlArchive archive;
        archive.Open(file.h);
        OpcRelationshipList list;
        list.SetBasePath(u"word/");
        int c = CodeOf([&] { archive.ReadRelationships(u"word/_rels/document.xml.rels", list); });
        if (code) *code = c;
        std::vector<MsoxRelationship> out;
        auto cursor = list.Enumerate();
        while (const MsoxRelationship* r = cursor->Next()) out.push_back(*r);
        return out;
    }
};

TEST_F(ArchiveTest, RootNameHashesAreThoseOfTheNames) {
    EXPECT_EQ(HashAndRegister(u"Types"), 1613606677u);
    EXPECT_EQ(HashAndRegister(u"Relationships"), 3320994568u);
    EXPECT_EQ(HashAndRegister(u"http://schemas.openxmlformats.org/package/2006/content-types"), 767591006u);
    EXPECT_EQ(HashAndRegister(u"http://schemas.openxmlformats.org/package/2006/relationships"), 3597657676u);
}

TEST_F(ArchiveTest, OpenReadsContentTypesAndPackageRelationships) {
    fs::path docx = Copy("word/word_pydocx.docx");
    Handle file(docx);
    MsXmlArchive archive;
    archive.Open(file.h);
    EXPECT_EQ(archive.PackageRelationships().TargetByType(RelationshipTypeUri(17)), lmstring(u"word/document.xml"));
    auto& types = archive.ContentTypes();
    EXPECT_EQ(types.ContentTypeOf(u"word/document.xml"),
              lmstring(u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"));
    EXPECT_EQ(types.ContentTypeOf(u"word/media/image1.png"), lmstring(u"image/png"));
    EXPECT_EQ(types.PartNameForContentType(
                  u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"),
              lmstring(u"/word/document.xml"));

    // Targets of the document's relationships are part names of the package.
    OpcRelationshipList list;
    list.SetBasePath(FolderOf(u"word/document.xml"));
    archive.ReadRelationships(RelationshipsPartName(u"word/document.xml"), list);
    EXPECT_EQ(list.TargetByType(RelationshipTypeUri(28)), lmstring(u"word/styles.xml"));
    EXPECT_EQ(list.TargetByType(RelationshipTypeUri(12)).substr(0, 11), lmstring(u"word/media/"));
    size_t internal = 0;
    auto cursor = list.Enumerate();
    while (const MsoxRelationship* r = cursor->Next()) {
        if (r->External) continue;
        ++internal;
        EXPECT_TRUE(archive.GetPartStream(r->Target)) << FileOps_PathToUtf8(r->Target);
    }
    EXPECT_GT(internal, 5u);
}

TEST_F(ArchiveTest, RelationshipTargetsResolveInsideThePackage) {
    std::string xml = std::string(kRelsHead) +
                      "<Relationship Id=\"rId1\" Type=\"t\" Target=\"media/image1.png\"/>"
                      "<Relationship Id=\"rId2\" Type=\"t\" Target=\"../customXml/item1.xml\"/>"
                      "<Relationship Id=\"rId3\" Type=\"t\" Target=\"/word/media/image1.png\"/>"
                      "<Relationship Id=\"rId4\" Type=\"t\" Target=\"/../../evil.txt\"/>"
                      "<Relationship Id=\"rId5\" Type=\"t\" Target=\"media/my..file.png\"/>"
                      "<Relationship Id=\"rId6\" Type=\"h\" Target=\"../../x?a=1\" TargetMode=\"External\"/>"
                      "<Relationship Id=\"rId7\" Type=\"h\" Target=\"http://a/b\" TargetMode=\"external\"/>"
                      "<Relationship Id=\"rId8\" Type=\"t\" Target=\"../../../etc/passwd\" TargetMode=\"Internal\"/>"
                      "<Relationship Type=\"t\" Id=\"rId9\" Target=\"a&amp;b.xml\">text</Relationship>"
                      "</Relationships>";
    auto records = ReadDocumentRels(xml);
    ASSERT_EQ(records.size(), 9u);
    const char16_t* expected[] = {u"word/media/image1.png", u"/customXml/item1.xml", u"/word/media/image1.png",
                                  u"/evil.txt",            u"word/media/my..file.png", u"../../x?a=1",
                                  u"http://a/b",           u"/etc/passwd",             u"word/a&b.xml"};
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].Target, lmstring(expected[i])) << i;
        EXPECT_EQ(records[i].External, (i == 5 || i == 6) ? 1 : 0) << i;
        if (!records[i].External) { EXPECT_TRUE(IsValidPartName(records[i].Target)) << i; }
    }
}

TEST_F(ArchiveTest, RelationshipPartVariants) {
    int code = 0;
    // A prefixed root in the right namespace reads like the plain one.
    auto prefixed = ReadDocumentRels(
        "<r:Relationships xmlns:r=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<r:Relationship Id=\"rId1\" Type=\"t\" Target=\"a.xml\"/></r:Relationships>",
        &code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(prefixed.size(), 1u);
    // The right name in another namespace is ignored without error.
    EXPECT_TRUE(ReadDocumentRels("<Relationships xmlns=\"urn:other\"><Relationship Id=\"rId1\" Type=\"t\" "
                                 "Target=\"a.xml\"/></Relationships>",
                                 &code)
                    .empty());
    EXPECT_EQ(code, 0);
    // A Relationship without Type fails the read; earlier records stay.
    auto partial = ReadDocumentRels(std::string(kRelsHead) +
                                        "<Relationship Id=\"rId1\" Type=\"t\" Target=\"a.xml\"/>"
                                        "<Relationship Id=\"rId2\" Target=\"b.xml\"/></Relationships>",
                                    &code);
    EXPECT_EQ(code, 1003);
    EXPECT_EQ(partial.size(), 1u);
    // Not well-formed XML.
    ReadDocumentRels(std::string(kRelsHead) + "<Relationship Id=\"rId1\"", &code);
    EXPECT_EQ(code, 1);
    // Unknown children are skipped with their subtree.
    auto skipped = ReadDocumentRels(std::string(kRelsHead) +
                                        "<Foo><Relationship Id=\"rId9\" Type=\"t\" Target=\"x.xml\"/></Foo>"
                                        "<Relationship Id=\"rId1\" Type=\"t\" Target=\"a.xml\"/></Relationships>",
                                    &code);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0].Id, lmstring(u"rId1"));
}

TEST_F(ArchiveTest, WrittenPackagePartsReadBackAndOpenInPythonDocx) {
    fs::path docx = Copy("word/word_pydocx.docx");
    fs::path saved = dir / "saved.docx";
    {
        Handle file(docx);
        MsXmlArchive archive;
        archive.LoadFromStream(file.h);
        archive.Open(file.h);
        // Rewrite both package parts from what was read.
        archive.WriteContentTypes();
        archive.WriteRelationships(u"_rels/.rels", archive.PackageRelationships());
        OpcRelationshipList doc;
        archive.ReadRelationships(u"word/_rels/document.xml.rels", doc);  // base empty: targets as written
        doc.Insert(MsoxRelationship(lmstring(u"rId90"), RelationshipTypeUri(11), u"http://example.com/a?b&c", 1));
        archive.WriteRelationships(u"word/_rels/document.xml.rels", doc);
        // A replaced relationship part is read in its new form.
        OpcRelationshipList again;
        archive.ReadRelationships(u"word/_rels/document.xml.rels", again);
        EXPECT_EQ(again.Size(), doc.Size());
        // The content types are read from the zip as opened.
        MsXmlArchive::ContentTypesPartName();
        archive.ContentTypes().overrides.clear();
        archive.ReadContentTypes();
        EXPECT_FALSE(archive.ContentTypes().overrides.empty());
        archive.Commit();
        archive.SaveToFile(L(saved.string()));
    }
    std::string rels = EntryText(saved, "_rels/.rels");
    EXPECT_EQ(rels.rfind("<?xml version=\"1.0\" standalone=\"yes\" ?><Relationships xmlns=\"http://schemas."
                         "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId",
                         0),
              0u)
        << rels;
    EXPECT_EQ(rels.find('\n'), std::string::npos);
    std::string docRels = EntryText(saved, "word/_rels/document.xml.rels");
    EXPECT_NE(docRels.find("<Relationship Id=\"rId90\" Target=\"http://example.com/a?b&amp;c\" TargetMode=\"External\" "
                           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\">"
                           "</Relationship></Relationships>"),
              std::string::npos)
        << docRels;
    std::string types = EntryText(saved, "[Content_Types].xml");
    EXPECT_EQ(types.rfind("<?xml version=\"1.0\" standalone=\"yes\" ?><Types xmlns=\"http://schemas.openxmlformats."
                          "org/package/2006/content-types\"><Default ContentType=\"",
                          0),
              0u)
        << types;
    EXPECT_LT(types.rfind("<Default "), types.find("<Override "));

    Handle file(saved);
    MsXmlArchive reopened;
    reopened.Open(file.h);
    Handle original(docx);
    MsXmlArchive first;
    first.Open(original.h);
    EXPECT_EQ(reopened.ContentTypes().defaults, first.ContentTypes().defaults);
    EXPECT_EQ(reopened.ContentTypes().overrides, first.ContentTypes().overrides);
    EXPECT_EQ(reopened.PackageRelationships().Size(), first.PackageRelationships().Size());

    if (HaveUnzip()) { EXPECT_TRUE(UnzipTestPasses(saved)); }
    if (!HavePythonModule("docx")) GTEST_SKIP() << "python-docx not installed";
    std::string out = RunCommand("/usr/bin/python3 -c \"import docx,sys; d=docx.Document(sys.argv[1]); "
                                 "print(len(d.paragraphs) > 10, len(d.inline_shapes))\" '" + saved.string() + "' 2>&1");
    EXPECT_EQ(out, "True 2\n");
}

TEST_F(ArchiveTest, ContentTypeTableRules) {
    VRN::OOXml::Rels::ContentTypeTable table;
    table.AddDefault(u"xml", u"a");
    table.AddDefault(u"XML", u"b");
    EXPECT_EQ(table.defaults.size(), 1u);
    EXPECT_EQ(table.defaults.begin()->second, lmstring(u"a"));
    table.SetOverride(u"/c.xml", u"t");
    table.SetOverride(u"/b.xml", u"t");
    table.SetOverride(u"/b.xml", u"u");
    table.SetOverride(u"/a.xml", u"t");
    EXPECT_EQ(table.PartNameForContentType(u"t"), lmstring(u"/a.xml"));
    EXPECT_FALSE(table.RemoveOverride(u"/A.xml"));
    EXPECT_TRUE(table.RemoveOverrideByContentType(u"t"));
    EXPECT_EQ(table.PartNameForContentType(u"t"), lmstring(u"/c.xml"));
    EXPECT_EQ(table.overrides.at(u"/b.xml"), lmstring(u"u"));

    // A Default without Extension stops the read with -1; entries before stay.
    fs::path zip = MakeZip("ct.zip", {{"[Content_Types].xml", std::string(kTypesHead) +
                                                                  "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                                                                  "<Default ContentType=\"x\"/></Types>"}});
    Handle file(zip);
    MsXmlArchive archive;
    EXPECT_EQ(CodeOf([&] { archive.Open(file.h); }), -1);
    EXPECT_EQ(archive.ContentTypes().defaults.size(), 1u);
}

TEST_F(ArchiveTest, EmptyTablesWriteNoElement) {
    fs::path zip = MakeZip("min.zip", {{"_rels/.rels", std::string(kRelsHead) + "</Relationships>"}});
    Handle file(zip);
    MsXmlArchive archive;
    archive.LoadFromStream(file.h);
    archive.Open(file.h);
    archive.WriteContentTypes();
    OpcRelationshipList empty;
    archive.WriteRelationships(u"_rels/.rels", empty);  // nothing: the old part stays
    archive.Commit();
    fs::path out = FileOps_PathToUtf8(archive.WorkingZipPath());
    EXPECT_EQ(EntryText(out, "[Content_Types].xml"), "<?xml version=\"1.0\" standalone=\"yes\" ?>");
    EXPECT_EQ(EntryText(out, "_rels/.rels"), std::string(kRelsHead) + "</Relationships>");
}

TEST_F(ArchiveTest, RemovePartThroughItsRelationship) {
    fs::path docx = Copy("word/word_pydocx.docx");
    Handle file(docx);
    MsXmlArchive archive;
    archive.Open(file.h);
    OpcRelationshipList list;
    list.AddRelationship(u"custom", u"../customXml/item1.xml");
    list.AddRelationship(u"escape", u"../../../../tmp/x");
    list.AddRelationship(u"bad", u"a//b");
    EXPECT_FALSE(archive.RemovePartByType(u"missing", list, u"word/"));
    EXPECT_TRUE(archive.RemovePartByType(u"custom", list, u"word/"));
    EXPECT_FALSE(archive.PartNames().count(u"customXml/item1.xml"));
    EXPECT_TRUE(list.TargetByType(u"custom").empty());
    // Climbing past the root stays inside the package: a part of that name only.
    EXPECT_TRUE(archive.RemovePartByType(u"escape", list, u"word/"));
    EXPECT_TRUE(archive.RemovePartById(u"rId3", list, u"word/"));  // no valid name: only the record goes
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(archive.PartNames().size(), 20u);

    EXPECT_TRUE(archive.SetOverride(u"/x.xml", u"t"));
    EXPECT_TRUE(archive.RemoveOverride(u"/x.xml"));
    EXPECT_FALSE(archive.RemoveOverrideByContentType(u"t"));
}

TEST_F(ArchiveTest, PurgeRemovesOnlyUnreachableParts) {
    fs::path pptx = Copy("slides/slides_deck.pptx");
    fs::path orphanFile = dir / "orphan.xml";
    WriteFileBytes(orphanFile, "<orphan/>");
    Handle file(pptx);
    MsXmlArchive archive;
    archive.Open(file.h);
    auto before = archive.PartNames();
    archive.ReplacePart(u"ppt/orphan.xml", L(orphanFile.string()));
    std::set<lmstring> reached;
    CollectReachableParts(archive, lmstring(), reached);
    EXPECT_TRUE(reached.count(u"_rels/.rels"));
    EXPECT_TRUE(reached.count(u"ppt/presentation.xml"));
    PurgeUnreachableParts(archive);
    auto after = archive.PartNames();
    EXPECT_FALSE(after.count(u"ppt/orphan.xml"));
    for (const lmstring& name : after) EXPECT_TRUE(before.count(name));
    // Every part left is reachable, the content types aside.
    for (const lmstring& name : after)
        EXPECT_TRUE(reached.count(name) || name == MsXmlArchive::ContentTypesPartName()) << FileOps_PathToUtf8(name);
}

TEST_F(ArchiveTest, MalformedPackagesOpenOrFailCleanly) {
    struct Bad {
        const char* fixture;
        int openCode;
    };
    const Bad cases[] = {
        {"malformed/bad_no_content_types.docx", 0}, {"malformed/bad_no_rels.xlsx", 0},
        {"malformed/bad_no_main_part.docx", 0},     {"malformed/bad_missing_sheet.xlsx", 0},
        {"malformed/bad_path_traversal.docx", 0},   {"malformed/bad_duplicate_member.docx", 0},
        {"malformed/bad_truncated_60pct.docx", ZipError::CannotRead},
        {"malformed/bad_not_zip.docx", ZipError::CannotRead},
    };
    for (const Bad& c : cases) {
        fs::path p = Copy(c.fixture);
        Handle file(p);
        MsXmlArchive archive;
        EXPECT_EQ(CodeOf([&] { archive.Open(file.h); }), c.openCode) << c.fixture;
        if (c.openCode) continue;
        auto names = archive.PartNames();
        PurgeUnreachableParts(archive);
        // A relationship to a missing part keeps every part.
        std::string fixture = c.fixture;
        if (fixture.find("missing") != std::string::npos || fixture.find("no_main") != std::string::npos) {
            EXPECT_EQ(archive.PartNames(), names) << c.fixture;
        }
    }
    fs::path noTypes = Copy("malformed/bad_no_content_types.docx");
    Handle f1(noTypes);
    MsXmlArchive a1;
    a1.Open(f1.h);
    EXPECT_TRUE(a1.ContentTypes().defaults.empty() && a1.ContentTypes().overrides.empty());
    EXPECT_FALSE(a1.PackageRelationships().IsEmpty());
    fs::path noRels = Copy("malformed/bad_no_rels.xlsx");
    Handle f2(noRels);
    MsXmlArchive a2;
    a2.Open(f2.h);
    EXPECT_TRUE(a2.PackageRelationships().IsEmpty());
    EXPECT_FALSE(a2.ContentTypes().overrides.empty());
    EXPECT_TRUE(TemporaryItems().empty());
}

}  // namespace

namespace {

// Every failing read, seek or open while a package opens ends in an error of the
// zip or XML layers, never in a crash or a half-read table reported as success.
TEST_F(ArchiveTest, FailedReadsWhileOpeningAreErrors) {
    fs::path docx = Copy("word/word_pydocx.docx");
    auto inner = std::make_shared<VRN::LMDefaultFileOperations>();
    auto fault = std::make_shared<VRN::LM_FaultFileOperations>(inner);
    const uint32_t mask = VRN::LM_FaultFileOperations::OpRead | VRN::LM_FaultFileOperations::OpSeek |
                          VRN::LM_FaultFileOperations::OpTell;
    // Handles belong to the operations object that opened them.
    VRN::LMInstallFileOperations(inner);
    Handle reference(docx);
    MsXmlArchive complete;
    VRN::LMInstallFileOperations(fault);
    fault->FailAt(mask, UINT64_MAX);
    ASSERT_EQ(CodeOf([&] { complete.Open(reference.h); }), 0);
    VRN::LMInstallFileOperations(inner);
    const uint64_t calls = fault->Calls();
    ASSERT_GT(calls, 0u);
    bool finished = false;
    for (uint64_t n = 1; n <= calls + 1 && !finished; ++n) {
        Handle file(docx);
        MsXmlArchive archive;
        VRN::LMInstallFileOperations(fault);
        fault->FailAt(mask, n);
        int code = CodeOf([&] { archive.Open(file.h); });
        VRN::LMInstallFileOperations(inner);
        finished = !fault->Fired();
        if (code == 0) {
            EXPECT_EQ(archive.ContentTypes().overrides, complete.ContentTypes().overrides) << "fault " << n;
            EXPECT_EQ(archive.PackageRelationships().Size(), complete.PackageRelationships().Size()) << "fault " << n;
        } else {
            EXPECT_TRUE(code == ZipError::CannotRead || code == 1) << "fault " << n << " code " << code;
        }
    }
    EXPECT_TRUE(finished);
}

}  // namespace

namespace {

struct PackageParts {
    std::map<lmstring, lmstring> defaults, overrides;
    std::map<lmstring, std::vector<std::tuple<lmstring, lmstring, lmstring, int>>> relationships;
    std::map<std::string, std::string> texts;  // the written package parts
};

// Reads the content types and every relationship part, writes them all back and
// commits; returns what was read and the texts written.
PackageParts ReadAndWriteBack(MsXmlArchive& archive) {
    PackageParts parts;
    parts.defaults = archive.ContentTypes().defaults;
    parts.overrides = archive.ContentTypes().overrides;
    archive.WriteContentTypes();
    for (const lmstring& name : archive.PartNames()) {
        if (name.size() < 5 || name.compare(name.size() - 5, 5, u".rels") != 0) continue;
        OpcRelationshipList list;
        archive.ReadRelationships(name, list);
        auto cursor = list.Enumerate();
        auto& records = parts.relationships[name];
        while (const MsoxRelationship* r = cursor->Next()) records.emplace_back(r->Id, r->Type, r->Target, r->External);
        archive.WriteRelationships(name, list);
    }
    archive.Commit();
    for (const auto& [name, unused] : parts.relationships) parts.texts[FileOps_PathToUtf8(name)] = {};
    parts.texts["[Content_Types].xml"] = {};
    for (auto& [name, text] : parts.texts) {
        Handle file(fs::path(FileOps_PathToUtf8(archive.WorkingZipPath())));
        LMZipArchive reader;
        reader.Open(file.h);
        auto s = reader.OpenEntryStream(L(name), false);
        text = s ? ReadAll(*s) : std::string("<none>");
    }
    return parts;
}

}  // namespace

TEST_F(ArchiveTest, PackagePartsOfEveryDocumentKindSurviveAnEmptyCommitAndARewrite) {
    for (const char* fixture : {"word/word_pydocx.docx", "word/word_kitchen_sink.docx",
                                "sheet/sheet_formatting.openpyxl.xlsx", "slides/slides_deck.pptx"}) {
        fs::path source = Copy(fixture);
        Handle file(source);
        MsXmlArchive first;
        first.LoadFromStream(file.h);
        first.Open(file.h);
        ASSERT_FALSE(first.ContentTypes().overrides.empty()) << fixture;
        ASSERT_FALSE(first.PackageRelationships().IsEmpty()) << fixture;
        // Reading the package parts changes nothing in the zip.
        first.Commit();
        EXPECT_EQ(RawEntries(FileOps_PathToUtf8(first.WorkingZipPath())), RawEntries(source)) << fixture;

        PackageParts once = ReadAndWriteBack(first);
        fs::path rewritten = dir / "rewritten.zip";
        fs::copy_file(FileOps_PathToUtf8(first.WorkingZipPath()), rewritten, fs::copy_options::overwrite_existing);
        Handle again(rewritten);
        MsXmlArchive second;
        second.LoadFromStream(again.h);
        second.Open(again.h);
        PackageParts twice = ReadAndWriteBack(second);
        // What was written reads back as what was read, and writes the same text again.
        EXPECT_EQ(twice.defaults, once.defaults) << fixture;
        EXPECT_EQ(twice.overrides, once.overrides) << fixture;
        EXPECT_EQ(twice.relationships, once.relationships) << fixture;
        EXPECT_EQ(twice.texts, once.texts) << fixture;
        EXPECT_GT(once.relationships.size(), 1u) << fixture;
        for (const auto& [name, text] : once.texts) EXPECT_EQ(text.find('\n'), std::string::npos) << name;
    }
}
