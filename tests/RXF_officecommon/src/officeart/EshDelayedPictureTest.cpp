// Pictures Word and PowerPoint files keep outside their drawing records, loaded through the record
// reader bases and the OfficeArt reader: each picture-store entry of a real
// file gets its picture from the document or pictures stream at its offset. Also
// the adapters' own contracts: factories, roots, reader state and cursor moves.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "RXF_officecommon/src/officeart/EshErrors.h"
#include "RXF_officecommon/src/officeart/EshOcServices.h"
#include "RXF_officecommon/src/officeart/EshRecords.h"
#include "EshTestStream.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "base/oc/OcBinaryReader.h"
#include "common/LM_FileOperations/LM_FaultFileOperations.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "common/LM_FileOperations/default/LMDefaultFileOperations.h"

namespace {

int32_t CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return 0;
}

// The record reader base of a format, with the OfficeArt reader behind it.
class DrawingFileReader : public OcBinaryReader {
public:
    SsrwOORootStorage* root = nullptr;
    EshObjectFactory factory;
    EshOcObjectFactory ocFactory{factory};
    EshOcReader main{new EshBinaryReader(), true};
    SsrwOORootStorage* GetRootStorage() override { return root; }
    OcEshObjectFactory* GetEshObjectFactory() override { return &ocFactory; }
    OcEshReader* GetEshReader() override { return &main; }
    OcEshReader* CreateEshReader() override { return new EshOcReader(new EshBinaryReader(), true); }
};

uint16_t BlipTypeFor(uint8_t win32Type) {
    switch (win32Type) {
        case 2: return 0xF01A;
        case 3: return 0xF01B;
        case 4: return 0xF01C;
        case 5: return 0xF01D;
        case 6: return 0xF01E;
        case 7: return 0xF01F;
        default: return 0;
    }
}

struct WordFile {
    void* handle = nullptr;
    SsrwOORootStorage root;
    std::unique_ptr<SsrwOOStorageStream> document, table;
    uint32_t drawingsAt = 0;

    explicit WordFile(const char* path) {
        VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>());
        handle = FileOps_fopen(path, "rb");
        if (!handle) return;
        root.Open(handle, SSRW_READ);
        document.reset(root.OpenStream("WordDocument"));
        uint8_t fib[0x232];
        uint32_t n = sizeof fib;
        document->Read(fib, n);
        const bool table1 = (fib[0x0B] & 0x02) != 0;
        std::memcpy(&drawingsAt, fib + 0x22A, 4);
        table.reset(root.OpenStream(table1 ? "1Table" : "0Table"));
    }
    ~WordFile() {
        document.reset();
        table.reset();
        if (handle) {
            root.Close(true);
            FileOps_fclose(handle);
        }
    }
};

// Reads the picture store of the drawing group at the drawing stream's position
// through the bases' reader, then loads every entry's picture from the delay stream.
void LoadEveryPicture(SsrwOORootStorage& file, SsrwOOStream& drawingStream, SsrwOOStream& delayStream) {
    DrawingFileReader reader;
    reader.root = &file;
    OcEshReader& drawings = *reader.GetEshReader();
    drawings.SetObjectFactory(reader.GetEshObjectFactory());
    drawings.Attach(&drawingStream);
    std::unique_ptr<OcEshRoot> root(drawings.CreateRoot());
    drawings.ReadRoot(root.get());
    ASSERT_EQ(root->GetChildType(0), EshRecordType::DggContainer);
    EshContainer group(EshRecordType::DggContainer), store(EshRecordType::BStoreContainer);
    drawings.ReadObject(&group);
    drawings.ReadObject(&store);
    std::vector<std::unique_ptr<EshBSE>> entries;
    for (uint32_t i = 0; i < store.GetChildCount(); ++i) {
        entries.emplace_back(new EshBSE());
        drawings.ReadObject(entries.back().get());
    }
    ASSERT_GE(entries.size(), 5u);

    int png = 0;
    for (auto& entry : entries) {
        SCOPED_TRACE(entry->GetDelayOffset());
        ASSERT_EQ(entry->GetBlip(), nullptr);  // the drawing records hold no picture bytes
        ASSERT_GT(entry->GetRefCount(), 0u);
        EshOcBlipEntry adapter(*entry);
        reader.LoadDelayedBlip(&adapter, &delayStream);
        EshBlip* blip = entry->GetBlip();
        ASSERT_NE(blip, nullptr);
        EXPECT_EQ(entry->GetDelayOffset(), -1);
        EXPECT_EQ(blip->GetType(), BlipTypeFor(entry->GetWin32BlipType()));
        EXPECT_EQ(blip->GetLength() + 8, entry->GetBlipSize());
        // The entry names its picture by the picture's own identifier.
        EXPECT_EQ(std::memcmp(blip->uid, entry->GetUid(), 16), 0);
        if (auto* bitmap = dynamic_cast<EshBitmapBlip*>(blip); bitmap && blip->GetType() == 0xF01E) {
            const OcBinaryData& data = bitmap->GetInfo().data;
            ASSERT_GE(data.size, 8u);
            EXPECT_EQ(std::memcmp(data.bytes, "\x89PNG\r\n\x1a\n", 8), 0);
            ++png;
        }
        // Loaded once: a second call changes nothing.
        reader.LoadDelayedBlip(&adapter, &delayStream);
        EXPECT_EQ(entry->GetBlip(), blip);
    }
    EXPECT_GT(png, 0);
    drawings.Reset();
}

}  // namespace

TEST(EshDelayedPicture, WordPicturesLoadFromTheDocumentStream) {
    WordFile file("fixtures/word/word_images.doc");
    ASSERT_NE(file.handle, nullptr);
    file.table->Seek(static_cast<int32_t>(file.drawingsAt), 0);
    LoadEveryPicture(file.root, *file.table, *file.document);
}

TEST(EshDelayedPicture, PresentationPicturesLoadFromThePicturesStream) {
    VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>());
    void* handle = FileOps_fopen("fixtures/slides/slides_deck.ppt", "rb");
    ASSERT_NE(handle, nullptr);
    {
        SsrwOORootStorage root;
        root.Open(handle, SSRW_READ);
        std::unique_ptr<SsrwOOStorageStream> document(root.OpenStream("PowerPoint Document"));
        std::unique_ptr<SsrwOOStorageStream> pictures(root.OpenStream("Pictures"));
        ASSERT_TRUE(document && pictures);
        // The drawing group: the first drawing-group container among the presentation's records.
        std::vector<uint8_t> bytes;
        uint8_t block[4096];
        for (uint32_t n = sizeof block; n == sizeof block;) {
            n = sizeof block;
            document->Read(block, n);
            bytes.insert(bytes.end(), block, block + n);
        }
        int64_t found = -1;
        std::vector<std::pair<uint64_t, uint64_t>> open = {{0, bytes.size()}};
        while (!open.empty() && found < 0) {
            auto& top = open.back();
            if (top.first + 8 > top.second) {
                open.pop_back();
                continue;
            }
            const uint64_t at = top.first;
            const uint16_t word = Get16(bytes, at), type = Get16(bytes, at + 2);
            const uint64_t end = at + 8 + Get32(bytes, at + 4);
            top.first = end;
            if (end > top.second) continue;
            if (type == EshRecordType::DggContainer) found = static_cast<int64_t>(at);
            else if ((word & 0xF) == 0xF) open.push_back({at + 8, end});
        }
        ASSERT_GE(found, 0);
        document->Seek(static_cast<int32_t>(found), 0);
        LoadEveryPicture(root, *document, *pictures);
        document.reset();
        pictures.reset();
        root.Close(true);
    }
    FileOps_fclose(handle);
}

TEST(EshDelayedPicture, OffsetsAndRecordsThatAreNoPicture) {
    // A delay stream: a shape atom at 0, a PNG picture record at 16.
    std::vector<uint8_t> bytes = {0x22, 0x00, 0x0A, 0xF0, 8, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> png = {0x00, 0x6E, 0x1E, 0xF0, 17, 0, 0, 0};
    png.resize(png.size() + 17, 0x5A);
    bytes.insert(bytes.end(), png.begin(), png.end());
    struct Case {
        const char* name;
        int32_t offset;
        int32_t code;
        bool loaded;
        uint32_t declared = 17;  // the picture record's length
    };
    const Case cases[] = {
        {"picture", 16, 0, true},
        {"a record that is no picture", 0, 0, false},
        {"past the stream", 4000, CsError::OutOfRange, false},
        {"an offset of 2 GB or more", static_cast<int32_t>(0x80000000u), CsError::OutOfRange, false},
        {"inside a record", 3, EshError::IncompleteRecord, false},
        {"a picture longer than the stream", 16, EshError::IncompleteRecord, false, 4000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> stream = bytes;
        std::memcpy(&stream[16 + 4], &c.declared, 4);
        EshTestStream delay(stream);
        DrawingFileReader reader;
        reader.factory.SetCreateGenericAtoms(true);
        EshBSE entry;
        entry.SetRefCount(1);
        entry.SetDelayOffset(c.offset);
        EshOcBlipEntry adapter(entry);
        EXPECT_EQ(CodeOf([&] { reader.LoadDelayedBlip(&adapter, &*delay); }), c.code);
        EXPECT_EQ(entry.GetBlip() != nullptr, c.loaded);
        EXPECT_EQ(entry.GetDelayOffset(), c.code ? c.offset : -1);
    }
}

// A picture read with its entry (as Excel stores them) stays: the entry's stored
// offset, 0 in such files, is no place to load from.
TEST(EshOcServices, EntryHoldingItsPictureIsNotLoadedAgain) {
    std::vector<uint8_t> delay(64, 0);
    EshTestStream stream(delay);
    DrawingFileReader reader;
    EshBSE entry;
    entry.SetRefCount(1);
    entry.SetDelayOffset(0);
    auto* held = new EshBitmapBlip();
    entry.SetBlip(held);
    EshOcBlipEntry adapter(entry);
    EXPECT_EQ(adapter.GetDelayOffset(), -1);
    reader.LoadDelayedBlip(&adapter, &*stream);
    EXPECT_EQ(entry.GetBlip(), held);
    EXPECT_EQ(entry.GetDelayOffset(), 0);  // the stored field is left as read
}

TEST(EshOcServices, StateRoundTripsAndForeignObjectsAreRefused) {
    std::vector<uint8_t> bytes = {0x0F, 0x00, 0x02, 0xF0, 16, 0, 0, 0,   // drawing container
                                  0x10, 0x00, 0x08, 0xF0, 8, 0, 0, 0, 3, 0, 0, 0, 7, 0, 0, 0};
    EshTestStream s(bytes);
    EshObjectFactory factory;
    EshOcObjectFactory ocFactory(factory);
    EshOcReader reader(new EshBinaryReader(), true);
    reader.SetObjectFactory(&ocFactory);
    reader.Attach(&*s);
    EshContainer drawing(EshRecordType::DgContainer);
    reader.ReadObject(&drawing);
    OcEshMarkPayload mark;
    reader.SaveState(mark);
    EXPECT_EQ(mark.words.size(), 2u + 5u);  // inside the container
    EshDg dg;
    reader.ReadObject(&dg);
    EXPECT_EQ(dg.shapeCount, 3u);
    EXPECT_EQ(CodeOf([&] { reader.ReadObject(&dg); }), EshError::NoObjectOfKind);
    reader.RestoreState(mark);
    EshDg again;
    reader.ReadObject(&again);
    EXPECT_EQ(again.lastShapeId, 7u);

    OcEshMarkPayload bad;
    bad.words = {0, 2, 1, 2, 3};
    EXPECT_EQ(CodeOf([&] { reader.RestoreState(bad); }), CsError::OutOfRange);
    EXPECT_EQ(CodeOf([&] { reader.ReadObject(nullptr); }), CsError::MissingObject);
    struct OtherRoot : OcEshRoot {
        uint32_t GetChildCount() const override { return 0; }
        uint16_t GetChildType(uint32_t) const override { return 0; }
        uint16_t GetChildInstance(uint32_t) const override { return 0; }
    } other;
    EXPECT_EQ(CodeOf([&] { reader.ReadRoot(&other); }), EshError::WrongObjectKind);
    EXPECT_EQ(CodeOf([&] { reader.PositionAtChild(&drawing, -1); }), CsError::OutOfRange);
    // Back to the container's first child, the stack emptied.
    reader.ResetToChild(&drawing, 0);
    EXPECT_EQ(reader.Get().GetCursor(), 8u);
    EXPECT_EQ(reader.Get().GetOpenContainerCount(), 0u);

    // The root tells the version the factory is asked with: a container here.
    EshTestStream s2(bytes);
    reader.Attach(&*s2);
    std::unique_ptr<OcEshRoot> root(reader.CreateRoot());
    reader.ReadRoot(root.get());
    EXPECT_EQ(root->GetChildVersion(0), 15u);
    std::unique_ptr<EshObject> made(ocFactory.Create(root->GetChildType(0), root->GetChildVersion(0)));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsContainer());
    std::unique_ptr<EshObject> atom(ocFactory.Create(EshRecordType::Dg, 0));
    EXPECT_NE(dynamic_cast<EshDg*>(atom.get()), nullptr);
}

namespace {

// Every picture of a presentation, loaded as above, as (record type, bytes) per
// entry; any failure is thrown.
std::vector<std::pair<uint16_t, uint32_t>> PresentationPictures(void* handle) {
    SsrwOORootStorage root;
    root.Open(handle, SSRW_READ);
    struct CloseRoot {
        SsrwOORootStorage& r;
        ~CloseRoot() { r.Close(true); }
    } closeRoot{root};
    std::unique_ptr<SsrwOOStorageStream> document(root.OpenStream("PowerPoint Document"));
    std::unique_ptr<SsrwOOStorageStream> pictures(root.OpenStream("Pictures"));
    if (!document || !pictures) throw CsException(CsError::CannotOpen);
    std::vector<uint8_t> bytes;
    uint8_t block[4096];
    for (uint32_t n = sizeof block; n == sizeof block;) {
        document->Read(block, n);
        bytes.insert(bytes.end(), block, block + n);
    }
    size_t at = 0;
    while (at + 8 <= bytes.size() && !(Get16(bytes, at + 2) == EshRecordType::DggContainer && (bytes[at] & 0xF) == 0xF))
        ++at;
    if (at + 8 > bytes.size()) throw CsException(EshError::NoObjectOfKind);
    document->Seek(static_cast<int32_t>(at), 0);
    DrawingFileReader reader;
    reader.root = &root;
    OcEshReader& drawings = *reader.GetEshReader();
    drawings.SetObjectFactory(reader.GetEshObjectFactory());
    drawings.Attach(document.get());
    EshContainer group(EshRecordType::DggContainer), store(EshRecordType::BStoreContainer);
    drawings.ReadObject(&group);
    drawings.ReadObject(&store);
    std::vector<std::pair<uint16_t, uint32_t>> out;
    for (uint32_t i = 0; i < store.GetChildCount(); ++i) {
        EshBSE entry;
        drawings.ReadObject(&entry);
        EshOcBlipEntry adapter(entry);
        reader.LoadDelayedBlip(&adapter, pictures.get());
        out.push_back({entry.GetBlip() ? entry.GetBlip()->GetType() : 0,
                       entry.GetBlip() ? entry.GetBlip()->GetLength() : 0});
    }
    drawings.Reset();
    return out;
}

}  // namespace

// Each failing read or seek of the file, one after another: loading stops with an
// error, or gives every picture as a load without failures does; nothing leaks.
TEST(EshDelayedPicture, FailedFileReadsWhileLoading) {
    auto inner = std::make_shared<VRN::LMDefaultFileOperations>();
    auto fault = std::make_shared<VRN::LM_FaultFileOperations>(inner);
    const uint32_t mask = VRN::LM_FaultFileOperations::OpRead | VRN::LM_FaultFileOperations::OpSeek |
                          VRN::LM_FaultFileOperations::OpTell;
    auto run = [&](uint64_t n, std::vector<std::pair<uint16_t, uint32_t>>& result) {
        VRN::LMInstallFileOperations(inner);
        void* handle = FileOps_fopen("fixtures/slides/slides_deck.ppt", "rb");
        if (!handle) return -2;
        VRN::LMInstallFileOperations(fault);
        fault->FailAt(mask, n);
        const int32_t code = CodeOf([&] { result = PresentationPictures(handle); });
        VRN::LMInstallFileOperations(inner);
        FileOps_fclose(handle);
        return code;
    };
    std::vector<std::pair<uint16_t, uint32_t>> complete;
    ASSERT_EQ(run(UINT64_MAX, complete), 0);
    const uint64_t calls = fault->Calls();
    ASSERT_GT(calls, 0u);
    ASSERT_GE(complete.size(), 5u);
    bool finished = false;
    int failures = 0;
    for (uint64_t n = 1; n <= calls + 1 && !finished; ++n) {
        std::vector<std::pair<uint16_t, uint32_t>> result;
        const int32_t code = run(n, result);
        finished = !fault->Fired();
        if (code == 0) {
            EXPECT_EQ(result, complete) << "fault " << n;
        } else {
            ++failures;
            EXPECT_NE(code, -2);
        }
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(failures, 0);
}
