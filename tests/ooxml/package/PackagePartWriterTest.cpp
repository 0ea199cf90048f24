// Part writers: XML and binary parts staged through temporary files in the
// archive's working folder, the root writer's generator ownership, the root
// reader state's choice of root element, and the package listing.
#include <gtest/gtest.h>

#include "ooxml/package/PackageArchive.h"
#include "ooxml/package/PackageListing.h"
#include "ooxml/package/PackagePartParser.h"
#include "ooxml/package/PackagePartWriter.h"
#include "ooxml/runtime/OxXmlBaseParser.h"
#include "tests/ooxml/package/PackageTestSupport.h"

using namespace pkgtest;
using namespace VRN::OfficeOpenXML;
namespace RL = VRN::Package::Relationships;

namespace {

class PartWriterTest : public PackageTest {
protected:
    void OpenCopy(MsXmlArchive& archive, Handle& file) {
        archive.LoadFromStream(file.h);
        archive.Open(file.h);
    }
};

TEST_F(PartWriterTest, BinaryPartsAndEmptyWrites) {
    fs::path docx = Copy("word/word_pydocx.docx");
    Handle file(docx);
    MsXmlArchive archive;
    OpenCopy(archive, file);
    const char png[] = "\x89PNG\r\n\x1a\nbytes";
    archive.WriteBinaryPart(u"/word/media/new.png", png, int(sizeof png - 1));
    archive.WriteBinaryPart(u"word/media/image1.png", png, 0);  // writes nothing
    BinaryBaseWriter empty(u"word/empty.bin", &archive);
    empty.Write(nullptr, 0);
    // Writing the same part twice keeps the second content.
    archive.WriteBinaryPart(u"word/twice.bin", "one", 3);
    archive.WriteBinaryPart(u"word/twice.bin", "two", 3);

    auto s = archive.GetPartStream(u"word/media/new.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(ReadAll(*s), std::string(png, sizeof png - 1));
    EXPECT_EQ(ReadAll(*archive.GetPartStream(u"word/twice.bin")), "two");
    archive.Commit();
    auto entries = RawEntries(FileOps_PathToUtf8(archive.WorkingZipPath()));
    auto find = [&](const std::string& n) -> const RawEntry* {
        for (const RawEntry& e : entries)
            if (e.name == n) return &e;
        return nullptr;
    };
    ASSERT_TRUE(find("word/empty.bin"));
    EXPECT_EQ(find("word/empty.bin")->size, 0u);
    EXPECT_EQ(find("word/media/image1.png")->size, 1056u);
    // The writers' temporary files stayed inside the working folder.
    for (const fs::path& item : TemporaryItems()) EXPECT_EQ(item.filename().string().rfind("lmpkg-", 0), 0u);
}

// A generator that counts its deletions and yields a fixed number of children.
struct CountingRelationships : RL::iCT_Relationships_Generator {
    CountingRelationships(int* deleted, int children) : deleted(deleted), left(children) {}
    ~CountingRelationships() override { ++*deleted; }
    struct Child : RL::iCT_Relationship_Generator {
        VRN::OptionalImpl<lmstring> Get_Id_Attribute() override { return lmstring(u"r<1>"); }
        VRN::OptionalImpl<lmstring> Get_Target_Attribute() override { return lmstring(u"a\"b"); }
        VRN::OptionalImpl<RL::ST_TargetMode::Values> Get_TargetMode_Attribute() override {
            return {};
        }
        VRN::OptionalImpl<lmstring> Get_Type_Attribute() override { return lmstring(u"t"); }
        VRN::OptionalImpl<lmstring> Get_Text() override { return lmstring(u"x<y"); }
    };
    RL::iCT_Relationship_Generator* Get_Relationship_Generator() override { return left-- > 0 ? new Child : nullptr; }
    int* deleted;
    int left;
};

using RelsTop = TopLevelWriter<RL::iCT_Relationships_Generator, RL::CT_Relationships_Writer, 0u, 3320994568u>;

TEST_F(PartWriterTest, TopLevelWriterOwnsItsGeneratorUntilWriting) {
    int deleted = 0;
    { RelsTop unused(new CountingRelationships(&deleted, 1)); }
    EXPECT_EQ(deleted, 1);

    fs::path docx = Copy("word/word_pydocx.docx");
    Handle file(docx);
    MsXmlArchive archive;
    OpenCopy(archive, file);
    {
        RelsTop top(new CountingRelationships(&deleted, 1));
        XmlBaseWriter writer(u"x/_rels/a.rels", &archive);
        writer.Write(top);
    }
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(ReadAll(*archive.GetPartStream(u"x/_rels/a.rels")),
              "<?xml version=\"1.0\" standalone=\"yes\" ?><Relationships xmlns=\"http://schemas.openxmlformats.org/"
              "package/2006/relationships\"><Relationship Id=\"r&lt;1&gt;\" Target=\"a&quot;b\" Type=\"t\">x&lt;y"
              "</Relationship></Relationships>");
    {
        RelsTop top(new CountingRelationships(&deleted, 0));
        XmlBaseWriter writer(u"x/_rels/b.rels", &archive);
        writer.Write(top);
    }
    EXPECT_EQ(ReadAll(*archive.GetPartStream(u"x/_rels/b.rels")), "<?xml version=\"1.0\" standalone=\"yes\" ?>");
}

TEST_F(PartWriterTest, WriterToAnInvalidPartNameStagesNothing) {
    fs::path docx = Copy("word/word_pydocx.docx");
    Handle file(docx);
    MsXmlArchive archive;
    OpenCopy(archive, file);
    EXPECT_EQ(CodeOf([&] { archive.WriteBinaryPart(u"../../evil.bin", "x", 1); }), 27651);
    // The writer's temporary file is gone too.
    size_t files = 0;
    for (auto& e : fs::recursive_directory_iterator(FileOps_PathToUtf8(archive.WorkingFolder())))
        files += e.is_regular_file() && e.path().filename().string().rfind("BaseWriter-", 0) == 0;
    EXPECT_EQ(files, 0u);
    EXPECT_FALSE(fs::exists(dir / "evil.bin"));
}

// A root reader that records which root element reached its builder.
struct RecordingRelationships : RL::iCT_Relationships_Builder {
    explicit RecordingRelationships(int* begun) : begun(begun) {}
    RL::iCT_Relationship_Builder* GetRelationshipBuilder() override { return nullptr; }
    void Begin(const QualifiedNameHash&) override { ++*begun; }
    int* begun;
};

using RelsRoot = TopLevelState<RL::iCT_Relationships_Builder, RL::CT_Relationships_State, 3597657676u, 3320994568u>;

TEST_F(PartWriterTest, TopLevelStateTakesOnlyTheExpectedRoot) {
    struct Case {
        const char* xml;
        int begun;
    };
    const Case cases[] = {
        {"<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'/>", 1},
        {"<p:Relationships xmlns:p='http://schemas.openxmlformats.org/package/2006/relationships'/>", 1},
        {"<Relationships xmlns='urn:x'/>", 0},
        {"<Other><Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'/></Other>", 1},
        {"<Other><a/><Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'/></Other>", 0},
    };
    for (const Case& c : cases) {
        int begun = 0;
        XmlBaseParser parser(new RelsRoot(nullptr, new RecordingRelationships(&begun)));
        std::string xml = c.xml;
        parser.ParseBytes(xml.data(), xml.size());
        EXPECT_EQ(begun, c.begun) << c.xml;
    }
}

TEST_F(PartWriterTest, ListingGivesPartsTypesAndPackageRelationships) {
    fs::path xlsx = Copy("sheet/sheet_formatting.openpyxl.xlsx");
    Handle file(xlsx);
    PackageListing listing = ListPackage(file.h);
    std::string text = FormatPackageListing(listing);
    EXPECT_NE(text.find("xl/workbook.xml\tapplication/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\t"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("rel\trId1\thttp://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\t"
                        "xl/workbook.xml\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(listing.parts.size(), RawEntries(xlsx).size());

    fs::path bad = Copy("malformed/bad_not_zip.docx");
    Handle badFile(bad);
    EXPECT_EQ(CodeOf([&] { ListPackage(badFile.h); }), 27648);
}

}  // namespace
