// Damaged drawings read as whole trees: lengths past their container or stream,
// nesting past the limit and pictures larger than their entry stop the read with
// an OfficeArt error and leave the tree empty; leftover bytes too short for a
// header inside a container are stepped over.
#include <gtest/gtest.h>

#include <vector>

#include "RXF_officecommon/src/officeart/EshErrors.h"
#include "RXF_officecommon/src/officeart/EshLimits.h"
#include "RXF_officecommon/src/officeart/EshObjectFactory.h"
#include "RXF_officecommon/src/officeart/EshRecordTree.h"
#include "EshTestStream.h"
#include "base/core/CsException.h"

namespace {

void Header(std::vector<uint8_t>& b, uint16_t versionInstance, uint16_t type, uint32_t length) {
    Put16(b, versionInstance);
    Put16(b, type);
    Put32(b, length);
}

std::vector<uint8_t> Container(uint16_t type, const std::vector<uint8_t>& children) {
    std::vector<uint8_t> b;
    Header(b, 0x000F, type, static_cast<uint32_t>(children.size()));
    b.insert(b.end(), children.begin(), children.end());
    return b;
}

std::vector<uint8_t> Atom(uint16_t type, std::vector<uint8_t> payload) {
    std::vector<uint8_t> b;
    Header(b, 0x0000, type, static_cast<uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// A picture-store entry holding a PNG picture whose header declares picture bytes.
std::vector<uint8_t> EntryWithPicture(uint32_t declared, uint32_t present) {
    std::vector<uint8_t> payload = {6, 6};
    payload.resize(2 + 16 + 2, 0);
    for (uint32_t v : {declared + 8, 1u, 0u}) Put32(payload, v);
    payload.insert(payload.end(), {0, 0, 0, 0});
    std::vector<uint8_t> picture;
    Header(picture, 0x6E00, 0xF01E, declared);
    picture.resize(picture.size() + present, 0xAB);
    payload.insert(payload.end(), picture.begin(), picture.end());
    std::vector<uint8_t> b;
    Header(b, 0x0062, 0xF007, static_cast<uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

int32_t ReadCode(const std::vector<uint8_t>& bytes, uint32_t* count = nullptr) {
    EshTestStream in(bytes);
    EshObjectFactory factory;
    factory.SetCreateGenericAtoms(true);
    EshRecordTree tree;
    int32_t code = 0;
    try {
        tree.Read(*in, factory);
    } catch (const CsException& e) {
        code = e.code;
    }
    if (count) *count = tree.GetCount();
    return code;
}

}  // namespace

TEST(EshRecordTree, DamagedDrawings) {
    std::vector<uint8_t> pastContainer = Container(0xF002, Atom(0xF008, {1, 0, 0, 0, 2, 0, 0, 0}));
    pastContainer[8 + 4] = 9;  // the atom claims one byte more than its container holds
    std::vector<uint8_t> hugeTop = Container(0xF002, {});
    hugeTop[4] = 0xFF;
    hugeTop[7] = 0x7F;
    std::vector<uint8_t> deep;
    for (uint32_t i = 0; i < EshLimits::MaxRecordDepth + 1; ++i) deep = Container(0xF003, deep);
    std::vector<uint8_t> deepEnough;
    for (uint32_t i = 0; i + 1 < EshLimits::MaxRecordDepth; ++i) deepEnough = Container(0xF003, deepEnough);
    std::vector<uint8_t> leftover = Container(0xF002, {1, 2, 3});
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t code;
        uint32_t records;
    };
    const Case cases[] = {
        {"empty stream", {}, EshError::IncompleteRecord, 0},
        {"half a header", {0x0F, 0, 2, 0xF0}, EshError::IncompleteRecord, 0},
        {"length past the stream", hugeTop, EshError::IncompleteRecord, 0},
        {"child past its container", pastContainer, EshError::StructuralError, 0},
        {"nested too deep", deep, EshError::StructuralError, 0},
        {"nested to the limit", deepEnough, 0, EshLimits::MaxRecordDepth - 1},
        {"picture larger than its entry", Container(0xF001, EntryWithPicture(4000000000u, 16)),
         EshError::StructuralError, 0},
        {"picture within its entry", Container(0xF001, EntryWithPicture(17, 17)), 0, 2},
        {"bytes too few for a header", leftover, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t count = 99;
        EXPECT_EQ(ReadCode(c.bytes, &count), c.code);
        EXPECT_EQ(count, c.records);
    }
}

TEST(EshRecordTree, WritesContainersAroundWhatTheirChildrenWrote) {
    const std::vector<uint8_t> bytes =
        Container(0xF002, Container(0xF003, Atom(0xF00A, {1, 0, 0, 0, 0, 0, 0, 0})));
    EshTestStream in(bytes);
    EshObjectFactory factory;
    factory.SetCreateGenericAtoms(true);
    EshRecordTree tree;
    tree.Read(*in, factory);
    ASSERT_EQ(tree.GetCount(), 3u);
    EXPECT_EQ(tree.At(2).depth, 2u);
    EshTestStream out(4096u);
    tree.Write(*out);
    EXPECT_EQ(out.Bytes(out->Tell()), bytes);
}
