// Part-name arithmetic, relationship-type table, required-item validation and the
// relationship list's Ids, lookups, relative targets and handlers.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "base/core/CsException.h"
#include "ooxml/package/PackagePartNames.h"
#include "ooxml/package/PackageRelationshipParts.h"
#include "ooxml/package/PackageValidate.h"

using namespace VRN::OfficeOpenXML;
using VRN::OOXml::Rels::OpcRelationshipList;

namespace {

struct Case {
    const char16_t* in;
    const char16_t* out;
};

TEST(PackagePartNames, CollapseParentSegmentsRemovesWholeSegmentsOnly) {
    const Case cases[] = {
        {u"ppt/slides/../media/image1.png", u"ppt/media/image1.png"},
        {u"a/b/c/../../d", u"a/d"},
        {u"word/../customXml/item1.xml", u"/customXml/item1.xml"},
        {u"../x/y", u"/x/y"},
        {u"/../x", u"/x"},
        {u"/../../x", u"/x"},
        {u"word/media/image1.png", u"word/media/image1.png"},
        // A ".." inside a name belongs to the name.
        {u"word/media/my..file.png", u"word/media/my..file.png"},
        {u"word/..media/a.png", u"word/..media/a.png"},
        {u"word/media../a.png", u"word/media../a.png"},
        {u"word/x../../a.png", u"word/a.png"},
        {u"word/./a.png", u"word/./a.png"},
        {u"a\\b\\..\\c", u"a\\c"},
        {u"..", u""},
    };
    for (const Case& c : cases) EXPECT_EQ(CollapseParentSegments(lmstring(c.in)), lmstring(c.out)) << "input index";
}

TEST(PackagePartNames, RelationshipsPartNameAndFolder) {
    const Case rels[] = {
        {u"word/document.xml", u"word/_rels/document.xml.rels"},
        {u"/word/document.xml", u"/word/_rels/document.xml.rels"},
        {u"xl/worksheets/sheet1.xml", u"xl/worksheets/_rels/sheet1.xml.rels"},
        {u"document.xml", u"_rels/document.xml.rels"},
        {u"", u"_rels/.rels"},
    };
    for (const Case& c : rels) EXPECT_EQ(RelationshipsPartName(lmstring(c.in)), lmstring(c.out));
    EXPECT_EQ(FolderOf(lmstring(u"ppt/slides/slide1.xml")), lmstring(u"ppt/slides/"));
    EXPECT_EQ(FolderOf(lmstring(u"document.xml")), lmstring());
    EXPECT_EQ(FolderOf(lmstring(u"a\\b/c")), lmstring(u"a\\"));  // the smaller of the two positions
}

TEST(PackagePartNames, RelationshipTypeTable) {
    EXPECT_EQ(RelationshipTypeUri(17),
              lmstring(u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"));
    EXPECT_EQ(RelationshipTypeUri(11),
              lmstring(u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink"));
    EXPECT_EQ(RelationshipTypeUri(32), lmstring(u"http://schemas.microsoft.com/office/2006/relationships/vbaProject"));
    EXPECT_EQ(RelationshipTypeUri(21), RelationshipTypeUri(24));
    EXPECT_EQ(RelationshipTypeUri(13), RelationshipTypeUri(14));
    EXPECT_NE(RelationshipTypeUri(34), RelationshipTypeUri(35));
}

TEST(PackagePartNames, ValidPartNames) {
    const std::pair<const char16_t*, bool> cases[] = {
        {u"word/document.xml", true},  {u"/word/document.xml", true}, {u"[Content_Types].xml", true},
        {u"word/my..file.png", true},  {u"", false},                  {u"/", false},
        {u"//x", false},               {u"a//b", false},              {u"a/", false},
        {u"../x", false},              {u"/../../x", false},          {u"a/./b", false},
        {u"a/../b", false},            {u"a\\b", false},              {u".", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidPartName(lmstring(c.first)), c.second);
}

class ThreeItems : public ValidateObject {
public:
    ThreeItems() : ValidateObject(3) {}
};

TEST(PackageValidate, RequiredItems) {
    struct Zero : ValidateObject {
        Zero() : ValidateObject(0) {}
    } zero;
    EXPECT_NO_THROW(zero.Validate());

    ThreeItems v;
    v.MarkPresent(0);
    v.MarkPresent(2);
    v.MarkPresent(3);  // beyond the count: ignored
    try {
        v.Validate();
        FAIL() << "validated with an item missing";
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1003);
    }
    v.MarkPresent(1);
    v.MarkPresent(1);
    EXPECT_TRUE(v.IsPresent(1));
    EXPECT_NO_THROW(v.Validate());
}

TEST(PackageRelationshipList, IdNumbersDriveNewIds) {
    struct IdCase {
        const char16_t* read;
        const char16_t* next;
    };
    const IdCase cases[] = {
        {u"rId7", u"rId9"}, {u"rId1", u"rId3"}, {u"image5", u"rId1"}, {u"R12", u"rId1"},
        {u"rId12a", u"rId14"}, {u"r1", u"rId1"}, {u"", u"rId1"}, {u"rId 5", u"rId1"},
        {u"rId99999999999", u"rId1"},
    };
    for (const IdCase& c : cases) {
        OpcRelationshipList list;
        list.Insert(MsoxRelationship(lmstring(c.read), lmstring(u"t"), lmstring(u"x"), 0));
        EXPECT_EQ(list.AddRelationship(lmstring(u"t"), lmstring(u"y")), lmstring(c.next));
    }
    OpcRelationshipList list;
    for (const char16_t* id : {u"rId1", u"rId2", u"rId3"}) list.Insert(MsoxRelationship(lmstring(id), u"t", u"x", 0));
    EXPECT_EQ(list.AddRelationship(u"t", u"y"), lmstring(u"rId5"));
    EXPECT_EQ(list.NextIdNumber(), 6);
    list.Clear();
    EXPECT_EQ(list.AddRelationship(u"t", u"y"), lmstring(u"rId1"));
}

TEST(PackageRelationshipList, DuplicatesLookupsAndRemoval) {
    OpcRelationshipList list;
    list.Insert(MsoxRelationship(lmstring(u"rId1"), u"A", u"x", 0));
    list.Insert(MsoxRelationship(lmstring(u"rId1"), u"B", u"y", 1));
    EXPECT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.TargetByType(u"B"), lmstring(u"y"));
    EXPECT_EQ(list.IdByTarget(u"x"), lmstring(u"rId1"));
    EXPECT_TRUE(list.TargetById(u"rId9").empty());
    EXPECT_TRUE(list.TargetByType(u"C").empty());
    EXPECT_EQ(list.FindById(u"rId2"), nullptr);
    EXPECT_TRUE(list.RemoveById(u"rId1"));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_FALSE(list.RemoveById(u"rId1"));
}

TEST(PackageRelationshipList, BasePathAndRelativeTargets) {
    OpcRelationshipList list;
    list.SetBasePath(u"word");
    EXPECT_EQ(list.BasePath(), lmstring(u"word/"));
    list.SetBasePath(u"");
    EXPECT_EQ(list.BasePath(), lmstring());
    EXPECT_EQ(list.MakeRelativeTarget(u"a/b.xml"), lmstring(u"a/b.xml"));

    struct Rel {
        const char16_t* base;
        const char16_t* name;
        const char16_t* relative;
    };
    const Rel cases[] = {
        {u"ppt/slides/", u"ppt/slides/slide2.xml", u"slide2.xml"},
        {u"ppt/slides/", u"ppt/slideLayouts/slideLayout1.xml", u"../slideLayouts/slideLayout1.xml"},
        {u"word/", u"customXml/item1.xml", u"../customXml/item1.xml"},
        {u"xl/worksheets/", u"xl/drawings/drawing1.xml", u"../drawings/drawing1.xml"},
        {u"ppt/slides/", u"", u""},
    };
    for (const Rel& c : cases) {
        list.SetBasePath(c.base);
        EXPECT_EQ(list.MakeRelativeTarget(c.name), lmstring(c.relative));
    }
}

TEST(PackageRelationshipList, HandlersVisitInOrderAndMayRemoveTheirRecord) {
    OpcRelationshipList list;
    for (int i = 0; i < 4; ++i) list.AddRelationship(i % 2 ? u"odd" : u"even", lmstring(u"t") + char16_t(u'0' + i));
    std::vector<lmstring> seen;
    list.ForEach([&](MsoxRelationshipList& l, const MsoxRelationship* r) {
        seen.push_back(r->Target);
        l.RemoveById(r->Id);
    });
    EXPECT_EQ(seen, (std::vector<lmstring>{u"t0", u"t1", u"t2", u"t3"}));
    EXPECT_TRUE(list.IsEmpty());

    for (int i = 0; i < 4; ++i) list.AddRelationship(i % 2 ? u"odd" : u"even", lmstring(u"t") + char16_t(u'0' + i));
    std::vector<lmstring> odd;
    RelationshipHandlerMap map;
    map[u"odd"] = [&](MsoxRelationshipList&, const MsoxRelationship* r) { odd.push_back(r->Target); };
    list.ForEachByType(map);
    EXPECT_EQ(odd, (std::vector<lmstring>{u"t1", u"t3"}));

    OpcRelationshipList empty;
    EXPECT_NO_THROW(empty.ForEach(RelationshipHandler()));
    EXPECT_THROW(list.ForEach(RelationshipHandler()), std::bad_function_call);
}

}  // namespace
