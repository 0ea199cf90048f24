// Record payloads read by the parser visitor and written by the record writer:
// each record class from bytes and back, the counts and fields the writer
// computes, length mismatches repaired, pictures inside picture-store entries,
// and the object factory's classes.
#include <gtest/gtest.h>

#include <memory>

#include "RXF_officecommon/src/officeart/EshDrawing.h"
#include "RXF_officecommon/src/officeart/EshObjectFactory.h"
#include "RXF_officecommon/src/officeart/EshOpt.h"
#include "RXF_officecommon/src/officeart/EshParser/EshParserVisitor.h"
#include "RXF_officecommon/src/officeart/EshRecordWriterVisitor.h"
#include "EshTestStream.h"
#include "base/core/CsException.h"

namespace {

std::vector<uint8_t> RecordBytes(uint16_t versionInstance, uint16_t type, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> b;
    Put16(b, versionInstance);
    Put16(b, type);
    Put32(b, static_cast<uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// Reads the record at the start of bytes into a new object from the factory.
std::unique_ptr<EshRecord> Parse(const std::vector<uint8_t>& bytes, uint32_t* end = nullptr) {
    EshTestStream s(bytes);
    EshObjectFactory factory;
    factory.SetCreateGenericAtoms(true);
    EshParserVisitor parser(*s, &factory);
    EshHeader h;
    parser.ReadHeader(h, 0);
    std::unique_ptr<EshObject> object(factory.Create(h.type, h.version));
    auto* record = dynamic_cast<EshRecord*>(object.get());
    if (!record) return nullptr;
    record->SetHeader(h);
    EXPECT_TRUE(record->Accept(parser));
    if (end) *end = s->Tell();
    object.release();
    return std::unique_ptr<EshRecord>(record);
}

std::vector<uint8_t> Write(EshRecord& record) {
    EshTestStream s(8192u);
    EshRecordWriterVisitor writer(&*s);
    writer.WriteRecord(record);
    return s.Bytes(s->Tell());
}

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> b;
    for (uint32_t w : words) Put32(b, w);
    return b;
}

}  // namespace

TEST(EshRecordStream, RecordsRoundTrip) {
    std::vector<uint8_t> uid(16, 0xAB);
    std::vector<uint8_t> bse = {2, 3};
    bse.insert(bse.end(), uid.begin(), uid.end());
    for (uint8_t b : {0xFF, 0x00, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0}) bse.push_back(b);
    for (uint16_t u : {uint16_t('a'), uint16_t('b'), uint16_t(0)}) Put16(bse, u);
    std::vector<uint8_t> png = uid;
    png.push_back(0xFF);
    png.insert(png.end(), {0x89, 'P', 'N', 'G'});
    std::vector<uint8_t> emf = uid;
    for (uint32_t w : {100u, 1u, 2u, 3u, 4u, 5u, 6u, 3u}) Put32(emf, w);
    emf.insert(emf.end(), {0x00, 0xFE, 'x', 'y', 'z'});
    std::vector<uint8_t> quick;
    Put16(quick, 0xC112);
    Put32(quick, 2);
    quick.insert(quick.end(), {7, 8});
    const std::vector<uint8_t> records[] = {
        RecordBytes(0x0000, 0xF006, Words({0x0C01, 3, 5, 1, 1, 0x401, 2, 3})),
        RecordBytes(0x0010, 0xF008, Words({4, 0x0C03})),
        RecordBytes(0x0CA2, 0xF00A, Words({0x0C02, 0xA00})),
        RecordBytes(0x0001, 0xF009, Words({0, 0, 21600, 21600})),
        RecordBytes(0x0000, 0xF00F, Words({0xFFFFFFF6u, 2, 3, 4})),
        RecordBytes(0x0001, 0xF012, Words({1, 2, 3, 4, 5, 6})),
        RecordBytes(0x0000, 0xF013, Words({7, 0x2A1, 2, 10, 11})),
        RecordBytes(0x0000, 0xF014, Words({8, 9})),
        RecordBytes(0x0000, 0xF017, Words({8, 9})),
        RecordBytes(0x0020, 0xF118, Words({0x00010002, 0x00030004})),
        RecordBytes(0x0000, 0xF119, Words({2, 1, 0x401, 0x401, 0x402})),
        RecordBytes(0x0030, 0xF11A, Words({0x000000FF, 0x08000002, 0x100000F1})),
        RecordBytes(0x0000, 0xF11D, Words({0xC0000401u})),
        RecordBytes(0x0040, 0xF11E, Words({0x0800000D, 0x0800000C, 0x08000017, 0x100000F7})),
        RecordBytes(0x0013, 0xF121, quick),
        RecordBytes(0x0000, 0xF015, {1, 2, 3}),
        RecordBytes(0x0062, 0xF007, bse),
        RecordBytes(0x6E00, 0xF01E, png),
        RecordBytes(0x3D40, 0xF01A, emf),
    };
    for (const auto& bytes : records) {
        uint32_t end = 0;
        std::unique_ptr<EshRecord> r = Parse(bytes, &end);
        ASSERT_NE(r, nullptr) << std::hex << Get16(bytes, 2);
        EXPECT_EQ(end, bytes.size()) << std::hex << r->GetType();
        EXPECT_EQ(Write(*r), bytes) << std::hex << r->GetType();
    }
}

TEST(EshRecordStream, FieldsAsRead) {
    auto sp = Parse(RecordBytes(0x0CA2, 0xF00A, {0x00, 0x04, 0x00, 0x00, 0x05, 0x0A, 0x00, 0x00}));
    auto& shape = dynamic_cast<EshSp&>(*sp);
    EXPECT_EQ(shape.shapeId, 1024u);
    EXPECT_EQ(shape.fGroup + shape.fPatriarch + shape.fHaveAnchor + shape.fHaveSpt, 4);
    EXPECT_EQ(shape.fChild, 0);
    auto rect = Parse(RecordBytes(0x0000, 0xF00F, {0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40, 0x00}));
    auto& anchor = dynamic_cast<EshRectAtom&>(*rect);
    EXPECT_EQ(anchor.rect.left(), 32);
    EXPECT_EQ(anchor.rect.top(), 16);
    EXPECT_EQ(anchor.rect.right(), 48);
    EXPECT_EQ(anchor.rect.bottom(), 64);
    uint32_t end = 0;
    auto odd = Parse(RecordBytes(0x0000, 0xF00F, std::vector<uint8_t>(12, 1)), &end);
    EXPECT_EQ(dynamic_cast<EshRectAtom&>(*odd).rect.right(), 0);
    EXPECT_EQ(end, 20u);
    auto dgg16 = Parse(RecordBytes(0, 0xF006, Words({1, 9, 3, 4})));
    EXPECT_EQ(dynamic_cast<EshDgg&>(*dgg16).clusters.GetCount(), 0u);
    auto dgg32 = Parse(RecordBytes(0, 0xF006, Words({1, 9, 3, 4, 1, 2, 1, 3})));
    EXPECT_EQ(dynamic_cast<EshDgg&>(*dgg32).clusters.GetCount(), 2u);
    auto mru = Parse(RecordBytes(0, 0xF11A, {}));
    EXPECT_EQ(dynamic_cast<EshColorMRU&>(*mru).colors.GetCount(), 0u);
    EXPECT_EQ(Write(*mru).size(), 8u);
}

TEST(EshRecordStream, WriterComputesCountsAndForms) {
    EshSplitMenuColors split;
    for (int i = 0; i < 4; ++i) split.colors.Append(EshColor());
    auto out = Write(split);
    EXPECT_EQ(Get16(out, 0), 0x0040);
    EXPECT_EQ(Get32(out, 4), 16u);
    EshQuickTimeData quick;
    quick.GetData().Assign(std::vector<uint8_t>(10, 5).data(), 10);
    out = Write(quick);
    EXPECT_EQ(Get32(out, 4), 16u);
    EXPECT_EQ(Get16(out, 8), 0xC112);
    EXPECT_EQ(Get32(out, 10), 10u);
    EshSp sp;
    sp.SetFlagsWord(0xFFF);
    out = Write(sp);
    EXPECT_EQ(Get32(out, 12), 0xFFFu);
    EshRectAtom created(EshRecordType::ClientAnchor, 0);
    created.rect.Set(1, 2, 3, 4);
    out = Write(created);
    EXPECT_EQ(out, RecordBytes(0, 0xF010, {2, 0, 1, 0, 3, 0, 4, 0}));
    EshRectAtom read(EshRecordType::ClientAnchor, 0);
    read.SetHeader(EshHeader(0, 0, 0xF010, 16, 500));
    read.rect.Set(1, 2, 3, 4);
    EXPECT_EQ(Write(read), RecordBytes(0, 0xF010, Words({1, 2, 3, 4})));
    EshAlignRule align;
    align.ruleId = 7;
    EXPECT_EQ(Write(align), RecordBytes(0, 0xF013, Words({7, 0, 0})));
    EshOpt opt;
    opt.SetHeader(EshHeader(3, 40, 0xF00B, 400, 0));
    for (unsigned long id = 0x0180; id < 0x018C; ++id) opt.SetProperty(id, EshOpt::KindInteger, 1u);
    out = Write(opt);
    EXPECT_EQ(Get16(out, 0), 0x00C3);  // instance 12, version 3
    EXPECT_EQ(Get32(out, 4), 72u);
}

TEST(EshRecordStream, EntryWithItsPicture) {
    EshBSE bse;
    bse.SetNameLength(0);
    auto* png = new EshBitmapBlip(EshRecordType::BlipPng);
    png->SetInstance(0x6E0);
    std::vector<uint8_t> pixels(75);  // 16 + 1 + 75 bytes of payload, 100 with the header
    for (uint32_t i = 0; i < 75; ++i) pixels[i] = static_cast<uint8_t>(i);
    png->info.data.Assign(pixels.data(), 75);
    bse.SetBlip(png);
    auto out = Write(bse);
    EXPECT_EQ(bse.GetBlipSize(), 100u);
    EXPECT_EQ(bse.GetDelayOffset(), 8 + 36);
    EXPECT_EQ(Get32(out, 8 + 20), 100u);
    EXPECT_EQ(Get32(out, 8 + 28), 44u);
    auto back = Parse(out);
    auto& entry = dynamic_cast<EshBSE&>(*back);
    ASSERT_NE(entry.GetBlip(), nullptr);
    auto& picture = dynamic_cast<EshBitmapBlip&>(*entry.GetBlip());
    EXPECT_EQ(picture.info.data.size, 75u);
    EXPECT_EQ(picture.info.data.bytes[74], 74);
    EXPECT_EQ(Write(entry), out);
}

TEST(EshRecordStream, MetafileWithoutSecondPart) {
    std::vector<uint8_t> emf(16, 0);
    for (uint32_t w : {3u, 0u, 0u, 0u, 0u, 0u, 0u, 3u}) Put32(emf, w);
    emf.insert(emf.end(), {0xFE, 0xFE, 1, 2, 3});
    auto r = Parse(RecordBytes(0x2160, 0xF01B, emf));
    auto& wmf = dynamic_cast<EshMetafileBlip&>(*r);
    EXPECT_EQ(wmf.extraInfo.instance, 0xFFE);
    EXPECT_EQ(wmf.extraInfo.GetBlipType(), EshBlipType::Unknown);
    EXPECT_EQ(wmf.info.data.size, 3u);
}

TEST(EshRecordStream, DibHeaderAndPalette) {
    auto dib = [](uint32_t headerSize, uint16_t bitCount, uint32_t coloursUsed) {
        std::vector<uint8_t> payload(16, 0);
        payload.push_back(0xFF);
        Put32(payload, headerSize);
        if (headerSize == 12) {
            Put16(payload, 2);
            Put16(payload, 2);
        } else {
            Put32(payload, 2);
            Put32(payload, 2);
        }
        Put16(payload, 1);
        Put16(payload, bitCount);
        if (headerSize == 40) {
            for (uint32_t w : {0u, 0u, 0u, 0u, coloursUsed, 0u}) Put32(payload, w);
        }
        for (int i = 0; i < 2; ++i) payload.insert(payload.end(), {0x10, 0x20, 0x30, 0x00});
        return RecordBytes(0x7A80, 0xF01F, payload);
    };
    auto eight = Parse(dib(40, 8, 2));
    auto& info = dynamic_cast<EshDibBlip&>(*eight).info;
    EXPECT_EQ(info.width, 2);
    ASSERT_EQ(info.paletteCount, 2u);
    EXPECT_EQ(info.palette[0].red, 0x30);
    EXPECT_EQ(info.palette[0].blue, 0x10);
    auto four = Parse(dib(40, 4, 0));
    EXPECT_EQ(dynamic_cast<EshDibBlip&>(*four).info.paletteCount, 0u);
    auto core = Parse(dib(12, 8, 0));
    EXPECT_EQ(dynamic_cast<EshDibBlip&>(*core).info.paletteCount, 0u);
    auto many = Parse(dib(40, 8, 0x7FFF));  // more colours than bytes: only what is there
    EXPECT_EQ(dynamic_cast<EshDibBlip&>(*many).info.paletteCount, 2u);
}

TEST(EshRecordStream, ContainersKeepChildHeaders) {
    std::vector<uint8_t> payload = RecordBytes(0x0002, 0xF00A, Words({1, 2}));
    auto second = RecordBytes(0x0000, 0xF118, {});
    payload.insert(payload.end(), second.begin(), second.end());
    payload.insert(payload.end(), {1, 2, 3});  // not a whole header: no child
    auto r = Parse(RecordBytes(0x000F, 0xF004, payload));
    ASSERT_EQ(r->GetChildCount(), 2u);
    EXPECT_EQ(r->GetChildType(1), 0xF118);
    EXPECT_EQ(r->GetChildHeader(1)->position, 8u + 16u);
}

TEST(EshRecordStream, CountsBeyondTheStreamEndTheRead) {
    for (const auto& bytes : {RecordBytes(0, 0xF013, Words({1, 0, 0x40000000})),
                              RecordBytes(0, 0xF119, Words({0xFFFFFFFF, 0, 0})),
                              RecordBytes(0xFFF0, 0xF11A, Words({1}))}) {
        EXPECT_THROW(Parse(bytes), CsException) << std::hex << Get16(bytes, 2);
    }
}

TEST(EshObjectFactory, ClassesByTypeAndKind) {
    EshObjectFactory f;
    std::unique_ptr<EshObject> shape(f.Create(7, 0));
    EXPECT_NE(dynamic_cast<EshShape*>(shape.get()), nullptr);
    std::unique_ptr<EshObject> group(f.Create(6, 0));
    ASSERT_NE(dynamic_cast<EshGroup*>(group.get()), nullptr);
    EXPECT_NE(static_cast<EshGroup*>(group.get())->GetChildRectRecord(), nullptr);
    for (uint16_t none : {3, 8, 28, 1, 0xF00A, 0xF029, 0xF00E, 0xF120, 0xF00D})
        EXPECT_EQ(std::unique_ptr<EshObject>(f.Create(none, 0)), nullptr) << std::hex << none;
    std::unique_ptr<EshObject> container(f.Create(0xF004, 15));
    EXPECT_EQ(container->GetKind(), 0xF004);
    EXPECT_TRUE(container->IsContainer());
    std::unique_ptr<EshObject> tertiary(f.Create(0xF122, 3));
    EXPECT_NE(dynamic_cast<EshOpt*>(tertiary.get()), nullptr);
    std::unique_ptr<EshObject> jpeg(f.Create(0xF01D, 0));
    EXPECT_EQ(dynamic_cast<EshBitmapBlip&>(*jpeg).GetBlipType(), EshBlipType::Jpeg);
    f.SetCreateGenericAtoms(true);
    std::unique_ptr<EshObject> raw(f.Create(0xF029, 0));
    ASSERT_NE(dynamic_cast<EshRawAtom*>(raw.get()), nullptr);
    EXPECT_EQ(raw->GetKind(), 0xF029);
    EXPECT_NE(dynamic_cast<EshSp*>(std::unique_ptr<EshObject>(f.Create(0xF00A, 2)).get()), nullptr);
    EXPECT_EQ(std::unique_ptr<EshObject>(f.Create(0xF016, 0)), nullptr);
    EXPECT_EQ(std::unique_ptr<EshObject>(f.Create(1, 0))->GetKind(), 1);  // a raw atom of type 1
}
