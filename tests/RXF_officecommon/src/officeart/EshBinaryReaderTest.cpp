// The record reader: attaching, the depth-first search by kind, translation of
// shape containers and default tables, container checks, cursor moves and saved
// states, over hand-made regions and the drawings of a real Word document.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "RXF_officecommon/src/officeart/EshBinaryReader.h"
#include "RXF_officecommon/src/officeart/EshDrawing.h"
#include "RXF_officecommon/src/officeart/EshErrors.h"
#include "RXF_officecommon/src/officeart/EshLimits.h"
#include "RXF_officecommon/src/officeart/EshObjectFactory.h"
#include "EshTestStream.h"
#include "RXF_officecommon/src/officeart/EshStreamIo.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "common/LM_FileOperations/default/LMDefaultFileOperations.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Rec(uint16_t versionInstance, uint16_t type, const Bytes& payload) {
    Bytes b;
    Put16(b, versionInstance);
    Put16(b, type);
    Put32(b, static_cast<uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}

Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes b;
    for (uint32_t w : words) Put32(b, w);
    return b;
}

Bytes Container(uint16_t type, std::initializer_list<Bytes> children) { return Rec(0x000F, type, Cat(children)); }

Bytes ShapeContainer(uint16_t shapeType, uint32_t id, uint32_t flags, Bytes more = {}) {
    return Container(0xF004, {Rec(static_cast<uint16_t>(0x0002 | (shapeType << 4)), 0xF00A, Words({id, flags})),
                              Rec(0x0033, 0xF00B, Cat({Bytes{0x7F, 0x00}, Words({0x00010001})})), more});
}

int CodeOf(auto&& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return 0;
}

// A drawing: a group container whose first shape container is the patriarch,
// then a rectangle, a nested group with one ellipse, and a text box.
Bytes Drawing() {
    Bytes patriarch = Container(0xF004, {Rec(0x0001, 0xF009, Words({0, 0, 0, 0})),
                                         Rec(0x0002, 0xF00A, Words({0x400, 0x005}))});
    Bytes nestedGroup = Container(
        0xF003, {Container(0xF004, {Rec(0x0001, 0xF009, Words({0, 0, 100, 100})),
                                    Rec(0x0002, 0xF00A, Words({0x403, 0x203})),
                                    Rec(0x0000, 0xF00F, Words({1, 2, 3, 4}))}),
                 ShapeContainer(3, 0x404, 0xA02, Rec(0x0000, 0xF00F, Words({10, 20, 30, 40})))});
    return Container(0xF002, {Rec(0x0010, 0xF008, Words({5, 0x405})),
                              Container(0xF003, {patriarch, ShapeContainer(1, 0x401, 0xA00), nestedGroup,
                                                 ShapeContainer(202, 0x405, 0xA00)}),
                              ShapeContainer(1, 0x406, 0xC00)});  // the background
}

}  // namespace

TEST(EshBinaryReader, AttachChecks) {
    EshBinaryReader reader;
    EXPECT_EQ(CodeOf([&] { reader.Attach(nullptr); }), EshError::NoStream);
    EshTestStream shortStream(Bytes{1, 2, 3});
    EXPECT_EQ(CodeOf([&] { reader.Attach(&*shortStream); }), EshError::IncompleteRecord);
    EshTestStream notOfficeArt(Rec(0, 0x1234, {}));
    EXPECT_EQ(CodeOf([&] { reader.Attach(&*notOfficeArt); }), EshError::IncompleteRecord);
    EshTestStream cut(Bytes{0x0F, 0, 0x02, 0xF0, 100, 0, 0, 0, 1, 2});
    EXPECT_EQ(CodeOf([&] { reader.Attach(&*cut); }), EshError::IncompleteRecord);
    EXPECT_FALSE(reader.IsAttached());
    EshRoot root;
    EXPECT_EQ(CodeOf([&] { reader.ReadRoot(root); }), CsError::MissingObject);
}

TEST(EshBinaryReader, DrawingGroupAndItsDefaults) {
    Bytes bytes = Cat({Container(0xF000, {Rec(0, 0xF006, Words({0x402, 2, 1, 1, 1, 2})),
                                          Rec(0x0013, 0xF00B, Cat({Bytes{0x81, 0x01}, Words({0x0000FF})})),
                                          Rec(0x0013, 0xF122, Cat({Bytes{0x9F, 0x03}, Words({1})})),
                                          Rec(0x0040, 0xF11E, Words({1, 2, 3, 4}))}),
                       Rec(0, 0xF008, Words({1, 2}))});
    EshTestStream s(bytes);
    EshBinaryReader reader;
    reader.Attach(&*s);
    EshRoot root;
    reader.ReadRoot(root);
    ASSERT_EQ(root.GetChildCount(), 1u);
    EXPECT_EQ(root.GetChildType(0), 0xF000);
    EshDgg dgg;
    reader.ReadObject(dgg);
    EXPECT_EQ(dgg.spidMax, 0x402u);
    EXPECT_EQ(dgg.clusters.GetCount(), 1u);
    EXPECT_EQ(CodeOf([&] { reader.ReadRoot(root); }), EshError::RootNotAtStart);
    EshShapeDefaults defaults;
    reader.ReadObject(defaults);
    EXPECT_TRUE(defaults.GetFill().HasFillColor());
    EXPECT_TRUE(defaults.GetRecords().tertiary.HasProperty(0x039F));
    EshSplitMenuColors split;
    reader.ReadObject(split);
    EXPECT_EQ(split.colors.GetCount(), 4u);
    EXPECT_TRUE(reader.AtEnd());
    EshDg dg;  // after the region's end
    EXPECT_EQ(CodeOf([&] { reader.ReadObject(dg); }), EshError::NoObjectOfKind);
}

TEST(EshBinaryReader, ShapesOfADrawing) {
    EshTestStream s(Drawing());
    EshBinaryReader reader;
    reader.Attach(&*s);
    EshDg dg;
    reader.ReadObject(dg);
    EXPECT_EQ(dg.GetInstance(), 1);
    EXPECT_EQ(dg.lastShapeId, 0x405u);
    EshReaderState start;
    reader.SaveState(start);
    EshPatriarch patriarch;
    reader.ReadObject(patriarch);
    EXPECT_EQ(patriarch.shapeId, 0x400u);
    std::vector<std::pair<uint16_t, uint32_t>> shapes;
    for (;;) {
        EshShape shape;
        if (CodeOf([&] { reader.ReadObject(shape); }) == EshError::NoObjectOfKind) break;
        shapes.push_back({shape.GetShapeType(), shape.GetRecords().shape.shapeId});
        EXPECT_TRUE(shape.GetRecords().primary.HasProperty(0x007F));
    }
    const std::vector<std::pair<uint16_t, uint32_t>> expected = {{1, 0x401}, {3, 0x404}, {202, 0x405}};
    EXPECT_EQ(shapes, expected);
    reader.RestoreState(start);
    EshGroup group;
    reader.ReadObject(group);
    EXPECT_EQ(group.GetRecords().shape.shapeId, 0x403u);
    EXPECT_EQ(group.GetProperties().GetChildRect().right(), 100);
    EXPECT_EQ(group.GetRecords().anchor[3], 4);
    EshShape ellipse;
    reader.ReadObject(ellipse);
    EXPECT_EQ(ellipse.GetRecords().anchor[0], 10);
    EXPECT_TRUE(ellipse.GetRecords().shape.fChild);
    reader.RestoreState(start);
    EshBackground background;
    reader.ReadObject(background);
    EXPECT_EQ(background.GetRecords().shape.shapeId, 0x406u);
    EXPECT_TRUE(reader.AtEnd());
}

TEST(EshBinaryReader, ContainerChildrenAndChecks) {
    // Regroup items are left out of the child list; a child ending 4 bytes short
    // of its container is an error, one ending 8 or more short is not.
    Bytes solver = Container(0xF005, {Rec(0, 0xF014, Words({1, 2})), Rec(0, 0xF118, {})});
    EshTestStream s(Container(0xF002, {solver}));
    EshBinaryReader reader;
    reader.Attach(&*s);
    EshContainer dgContainer(0xF002);
    reader.ReadObject(dgContainer);
    EshContainer solverContainer(0xF005);
    reader.ReadObject(solverContainer);
    ASSERT_EQ(solverContainer.GetChildCount(), 1u);
    EXPECT_EQ(solverContainer.GetChildType(0), 0xF014);
    EshArcRule arc;
    reader.ReadObject(arc);
    EXPECT_EQ(arc.shapeId, 2u);

    for (uint32_t gap : {4u, 8u, 0u}) {
        Bytes inner = Rec(0, 0xF014, Words({1, 2}));
        Bytes payload = Cat({inner, Bytes(gap, 0)});
        EshTestStream t(Rec(0x000F, 0xF005, payload));
        EshBinaryReader r;
        r.Attach(&*t);
        EshContainer c(0xF005);
        const int code = CodeOf([&] { r.ReadObject(c); });
        EXPECT_EQ(code, gap == 4 ? EshError::StructuralError : 0) << gap;
    }
}

// Containers nested past the limit stop the search with a structural error
// instead of a stack of open containers as deep as the input.
TEST(EshBinaryReader, NestingLimit) {
    for (uint32_t depth : {EshLimits::MaxRecordDepth - 1, EshLimits::MaxRecordDepth + 40}) {
        Bytes bytes = Rec(0, 0xF008, Words({4, 5}));
        for (uint32_t i = 0; i < depth; ++i) bytes = Rec(0x000F, 0xF003, bytes);
        EshTestStream s(bytes);
        EshBinaryReader reader;
        reader.Attach(&*s);
        EshDg dg;
        const int code = CodeOf([&] { reader.ReadObject(dg); });
        EXPECT_EQ(code, depth < EshLimits::MaxRecordDepth ? 0 : EshError::StructuralError) << depth;
        if (!code) EXPECT_EQ(dg.lastShapeId, 5u);
    }
}

TEST(EshBinaryReader, SteppedOverContainersAndMoves) {
    Bytes bytes = Container(0xF002, {Rec(0x000F, 0x0428, Rec(0, 0xF008, Words({9, 9}))),
                                     Rec(0x0010, 0xF008, Words({1, 2}))});
    EshTestStream s(bytes);
    EshBinaryReader reader;
    reader.Attach(&*s);
    EshDg dg;
    reader.ReadObject(dg);
    EXPECT_EQ(dg.shapeCount, 1u);  // the one inside 0x0428 was stepped over
    EshRoot root;
    EshBinaryReader again;
    EshTestStream s2(bytes);
    again.Attach(&*s2);
    again.ReadRoot(root);
    EshContainer top(0xF002);
    again.ReadObject(top);
    again.MoveToChild(top, 1);
    EshDg second;
    again.ReadObject(second);
    EXPECT_EQ(second.shapeCount, 1u);
    EXPECT_EQ(CodeOf([&] { again.MoveToChild(top, 0); }), CsError::NoElement);
    again.MoveToRootChild(root, 0);
    EXPECT_EQ(again.GetCursor(), 0u);
    EXPECT_EQ(again.GetOpenContainerCount(), 0u);
}

TEST(EshBinaryReader, MisplacedRecords) {
    // A property table outside the drawing group, and a drawing's shape container
    // that is neither background nor deleted.
    EshTestStream s(Container(0xF002, {Rec(0x0003, 0xF00B, {})}));
    EshBinaryReader reader;
    reader.Attach(&*s);
    EshOpt opt;
    EXPECT_EQ(CodeOf([&] { reader.ReadObject(opt); }), EshError::StructuralError);
    EshTestStream t(Container(0xF002, {ShapeContainer(1, 1, 0)}));
    EshBinaryReader r2;
    r2.Attach(&*t);
    EshShape shape;
    EXPECT_EQ(CodeOf([&] { r2.ReadObject(shape); }), EshError::StructuralError);
}

namespace {

std::vector<uint8_t> WordDrawingRecords() {
    VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>());
    void* file = FileOps_fopen("fixtures/word/word_drawing.doc", "rb");
    if (!file) return {};
    SsrwOORootStorage root;
    root.Open(file, SSRW_READ);
    auto read = [&](const char* name) {
        std::unique_ptr<SsrwOOStorageStream> st(root.OpenStream(name));
        std::vector<uint8_t> bytes;
        uint8_t block[4096];
        for (;;) {
            uint32_t n = sizeof block;
            st->Read(block, n);
            bytes.insert(bytes.end(), block, block + n);
            if (n < sizeof block) break;
        }
        return bytes;
    };
    const auto fib = read("WordDocument");
    const uint32_t fc = Get32(fib, 0x22A), lcb = Get32(fib, 0x22E);
    const auto table = read((Get16(fib, 0x0A) & 0x0200) ? "1Table" : "0Table");
    root.Close(true);
    FileOps_fclose(file);
    return std::vector<uint8_t>(table.begin() + fc, table.begin() + fc + lcb);
}

}  // namespace

TEST(EshBinaryReader, WordDocumentDrawings) {
    const Bytes records = WordDrawingRecords();
    ASSERT_GT(records.size(), 16u);
    EshTestStream s(records);
    EshObjectFactory factory;
    EshBinaryReader reader;
    reader.SetObjectFactory(&factory);
    reader.Attach(&*s);
    std::unique_ptr<EshObject> dgg(factory.Create(0xF006, 0));
    reader.ReadObject(*dgg);
    const uint32_t groupEnd = Get32(records, 4) + 8;
    // Each drawing follows the drawing group, after its one-byte label.
    std::set<uint16_t> types;
    int shapes = 0, groups = 0;
    for (uint32_t pos = groupEnd; pos + 9 <= records.size();) {
        EshIo::SeekTo(*s, pos + 1);
        EshBinaryReader drawing;
        drawing.SetObjectFactory(&factory);
        drawing.Attach(&*s);
        EshRoot root;
        drawing.ReadRoot(root);
        ASSERT_EQ(root.GetChildType(0), 0xF002);
        EshReaderState start;
        drawing.SaveState(start);
        for (;;) {
            std::unique_ptr<EshObject> shape(factory.Create(EshObjectKind::Shape, 0));
            if (CodeOf([&] { drawing.ReadObject(*shape); }) == EshError::NoObjectOfKind) break;
            types.insert(static_cast<EshShape&>(*shape).GetShapeType());
            ++shapes;
        }
        drawing.RestoreState(start);
        for (;;) {
            std::unique_ptr<EshObject> group(factory.Create(EshObjectKind::Group, 0));
            if (CodeOf([&] { drawing.ReadObject(*group); }) == EshError::NoObjectOfKind) break;
            ++groups;
        }
        pos += 1 + root.GetChildHeader(0)->length + 8;
    }
    EXPECT_GE(shapes, 8);
    EXPECT_GE(groups, 1);
    EXPECT_TRUE(types.count(3)) << "ellipse";
    EXPECT_TRUE(types.count(202) || types.count(1)) << "text box or rectangle";
}
