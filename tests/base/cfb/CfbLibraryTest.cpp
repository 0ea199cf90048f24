// The compound-file library on files it writes itself: layout of new files,
// tables and chains, the directory tree, stream data paths and mode checks.
#include <gtest/gtest.h>

#include <cstring>

#include "CfbTestSupport.h"
#include "base/cfb/CfbListing.h"
#include "base/cfb/SsrwInternal.h"
#include "base/core/ChByteOrder.h"

using namespace cfbtest;

namespace {

struct Opened {
    void* handle = nullptr;
    SsrwFile* file = nullptr;
    SsrwStorage* root = nullptr;
    SsrwResult result = 0;
    Opened(const std::string& path, int mode, const char* fmode = nullptr) {
        handle = FileOps_fopen(path.c_str(), fmode ? fmode : (mode == SSRW_READ ? "rb" : "r+b"));
        if (!handle) {
            result = SSRW_IO;
            return;
        }
        result = SsrwOpenFile(handle, mode, &file);
        if (!result) SsrwGetRootStorage(file, &root);
    }
    SsrwResult Close() {
        SsrwResult r = file ? SsrwCloseFile(&file) : 0;
        if (handle) FileOps_fclose(handle);
        handle = nullptr;
        return r;
    }
    ~Opened() { Close(); }
};

struct Created {
    void* handle = nullptr;
    SsrwFile* file = nullptr;
    SsrwStorage* root = nullptr;
    explicit Created(const std::string& path, int mode = SSRW_WRITE) {
        handle = FileOps_fopen(path.c_str(), "w+b");
        EXPECT_EQ(SsrwCreateFile(handle, mode, 0, &file), 0);
        SsrwGetRootStorage(file, &root);
    }
    SsrwResult Close() {
        SsrwResult r = file ? SsrwCloseFile(&file) : 0;
        if (handle) FileOps_fclose(handle);
        handle = nullptr;
        return r;
    }
    ~Created() { Close(); }
};

SsrwResult Put(SsrwStorage* s, const wchar_t* name, const std::vector<uint8_t>& bytes) {
    uint32_t n = uint32_t(bytes.size());
    return SsrwPutStream(s, name, bytes.empty() ? "" : (const void*)bytes.data(), &n);
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return ChReadUInt32LE(b.data() + at); }

}  // namespace

TEST(CfbLayout, EmptyNewFileIsHeaderDirectoryAndFat) {
    std::string path = TempPath("empty.cfb");
    { Created c(path); ASSERT_EQ(c.Close(), 0); }
    auto b = FileBytes(path);
    ASSERT_EQ(b.size(), 1536u);
    EXPECT_EQ(U32(b, 44), 1u);              // one FAT sector
    EXPECT_EQ(U32(b, 48), 0u);              // directory in sector 0
    EXPECT_EQ(U32(b, 52), 1u);              // transaction signature
    EXPECT_EQ(U32(b, 56), 4096u);
    EXPECT_EQ(U32(b, 60), 0xFFFFFFFEu);     // no mini FAT
    EXPECT_EQ(U32(b, 68), 0xFFFFFFFFu);     // no DIFAT
    EXPECT_EQ(U32(b, 76), 1u);              // header DIFAT slot 0
    EXPECT_EQ(U32(b, 80), 0xFFFFFFFFu);
    EXPECT_EQ(ChReadUInt16LE(b.data() + 26), 3);
    EXPECT_EQ(ChReadUInt16LE(b.data() + 30), 9);
    EXPECT_EQ(ChReadUInt16LE(b.data() + 32), 6);
    // FAT: ENDOFCHAIN (directory), FATSECT, then free.
    EXPECT_EQ(U32(b, 1024), 0xFFFFFFFEu);
    EXPECT_EQ(U32(b, 1028), 0xFFFFFFFDu);
    EXPECT_EQ(U32(b, 1032), 0xFFFFFFFFu);
    // Root entry, then three unused entries.
    EXPECT_EQ(b[512 + 66], 5);
    EXPECT_EQ(ChReadUInt16LE(b.data() + 512 + 64), 22);
    EXPECT_EQ(U32(b, 512 + 116), 0xFFFFFFFFu);
    EXPECT_EQ(b[512 + 128 + 66], 0);
    EXPECT_EQ(U32(b, 512 + 128 + 68), 0xFFFFFFFFu);
    EXPECT_EQ(U32(b, 512 + 128 + 116), 0xFFFFFFFFu);
}

TEST(CfbLayout, RoundTripOfStreamsAcrossTheCutoff) {
    Tree tree;
    const size_t sizes[] = {0, 1, 63, 64, 100, 4095, 4096, 4097, 10000, 70000};
    uint32_t seed = 1;
    for (size_t sz : sizes) tree["s" + std::to_string(sz)] = Pattern(sz, seed++);
    tree["Sub/inner"] = Pattern(3000, 99);
    tree["Sub/Deeper/big"] = Pattern(20000, 98);
    tree["Empty/"];
    std::string path = TempPath("roundtrip.cfb");
    ASSERT_EQ(WriteTree(path, tree), 0);
    Tree back;
    ASSERT_EQ(ReadTree(path, &back), 0);
    Tree expected = tree;
    expected["Sub/"];
    expected["Sub/Deeper/"];
    EXPECT_EQ(back, expected);
}

TEST(CfbLayout, SmallStreamLivesInTheMiniStream) {
    std::string path = TempPath("mini.cfb");
    {
        Created c(path);
        ASSERT_EQ(Put(c.root, L"hundred", Pattern(100, 1)), 0);
        ASSERT_EQ(Put(c.root, L"exact", Pattern(4096, 2)), 0);
        ASSERT_EQ(Put(c.root, L"under", Pattern(4095, 3)), 0);
        ASSERT_EQ(c.Close(), 0);
    }
    Opened o(path, SSRW_READ);
    ASSERT_EQ(o.result, 0);
    auto& dir = o.file->dir;
    uint32_t hundred, exact, under;
    ASSERT_EQ(o.file->FindChild(0, L"hundred", &hundred), 0);
    ASSERT_EQ(o.file->FindChild(0, L"exact", &exact), 0);
    ASSERT_EQ(o.file->FindChild(0, L"under", &under), 0);
    EXPECT_EQ(dir[hundred].startSector, 0u);  // first mini sector
    EXPECT_EQ(o.file->miniFat.Get(0), 1u);
    EXPECT_EQ(o.file->miniFat.Get(1), ssrw::kEndOfChain);
    // 2 mini sectors for 100 bytes and 64 for 4095 bytes.
    EXPECT_EQ(dir[0].size, (2u + 64u) * 64u);
    EXPECT_EQ(dir[under].startSector, 2u);
    // 4096 bytes stay in regular sectors: its chain is 8 FAT sectors long.
    std::vector<uint32_t> chain;
    ASSERT_EQ(o.file->fat.ChainToList(dir[exact].startSector, -1, &chain), 0);
    EXPECT_EQ(chain.size(), 8u);
}

TEST(CfbStreams, ReopenForWritingMovesOutAndBack) {
    std::string path = TempPath("moveout.cfb");
    auto data = Pattern(100, 7);
    {
        Created c(path);
        ASSERT_EQ(Put(c.root, L"s", data), 0);
        ASSERT_EQ(c.Close(), 0);
    }
    {
        Opened o(path, SSRW_READWRITE);
        ASSERT_EQ(o.result, 0);
        SsrwStream* st = nullptr;
        ASSERT_EQ(SsrwOpenStream(o.root, L"s", &st), 0);
        EXPECT_FALSE(st->info->listIsMini);
        ASSERT_EQ(st->info->sectors.size(), 1u);
        EXPECT_EQ(o.file->dir[st->entry].startSector, st->info->sectors[0]);
        ASSERT_EQ(SsrwStreamSeek(st, 0, 2), 0);
        ASSERT_EQ(SsrwCloseStream(&st), 0);
        ASSERT_EQ(o.Close(), 0);
    }
    Opened o(path, SSRW_READ);
    ASSERT_EQ(o.result, 0);
    uint32_t e;
    ASSERT_EQ(o.file->FindChild(0, L"s", &e), 0);
    EXPECT_EQ(o.file->dir[e].size, 100u);
    SsrwStream* st = nullptr;
    ASSERT_EQ(SsrwOpenStream(o.root, L"s", &st), 0);
    EXPECT_TRUE(st->info->listIsMini);
    std::vector<uint8_t> back(100);
    uint32_t n = 100;
    ASSERT_EQ(SsrwStreamRead(st, back.data(), &n), 0);
    EXPECT_EQ(back, data);
}

TEST(CfbStreams, CloseCutsAtPositionAndSeekPastEndGrowsWithZeros) {
    std::string path = TempPath("cut.cfb");
    {
        Created c(path);
        SsrwStream* st = nullptr;
        ASSERT_EQ(SsrwCreateStream(c.root, L"ten", &st), 0);
        auto d = Pattern(50, 1);
        uint32_t n = 50;
        ASSERT_EQ(SsrwStreamWrite(st, d.data(), &n), 0);
        ASSERT_EQ(SsrwStreamSeek(st, 10, 0), 0);
        ASSERT_EQ(SsrwCloseStream(&st), 0);
        ASSERT_EQ(SsrwCreateStream(c.root, L"grown", &st), 0);
        n = 100;
        auto e = Pattern(100, 2);
        ASSERT_EQ(SsrwStreamWrite(st, e.data(), &n), 0);
        ASSERT_EQ(SsrwStreamSeek(st, 1000, 1), 0);
        uint8_t one = 0xAB;
        n = 1;
        ASSERT_EQ(SsrwStreamWrite(st, &one, &n), 0);
        ASSERT_EQ(SsrwCloseStream(&st), 0);
        ASSERT_EQ(c.Close(), 0);
    }
    Tree t;
    ASSERT_EQ(ReadTree(path, &t), 0);
    EXPECT_EQ(t["ten"].size(), 10u);
    ASSERT_EQ(t["grown"].size(), 1101u);
    for (size_t i = 100; i < 1100; ++i) ASSERT_EQ(t["grown"][i], 0) << i;
    EXPECT_EQ(t["grown"][1100], 0xAB);
    EXPECT_EQ(std::vector<uint8_t>(t["grown"].begin(), t["grown"].begin() + 100), Pattern(100, 2));
}

TEST(CfbStreams, ShortReadThenEndOfStream) {
    std::string path = TempPath("eos.cfb");
    {
        Created c(path);
        ASSERT_EQ(Put(c.root, L"s", Pattern(100, 1)), 0);
        ASSERT_EQ(Put(c.root, L"two", {1, 2}), 0);
        ASSERT_EQ(c.Close(), 0);
    }
    Opened o(path, SSRW_READ);
    SsrwStream* st = nullptr;
    ASSERT_EQ(SsrwOpenStream(o.root, L"s", &st), 0);
    ASSERT_EQ(SsrwStreamSeek(st, 80, 0), 0);
    uint8_t buf[50];
    uint32_t n = 50;
    EXPECT_EQ(SsrwStreamRead(st, buf, &n), 0);
    EXPECT_EQ(n, 20u);
    n = 50;
    EXPECT_EQ(SsrwStreamRead(st, buf, &n), SSRW_END_OF_STREAM);
    EXPECT_EQ(n, 0u);
    SsrwStream* two = nullptr;
    ASSERT_EQ(SsrwOpenStream(o.root, L"two", &two), 0);
    uint32_t v = 0;
    EXPECT_EQ(SsrwReadUInt32(two, &v), SSRW_END_OF_STREAM);
    EXPECT_EQ(SsrwReadUInt32(two, &v), SSRW_END_OF_STREAM);
    // Two handles on one small stream share its state; closing one keeps the other.
    SsrwStream* again = nullptr;
    ASSERT_EQ(SsrwOpenStream(o.root, L"s", &again), 0);
    EXPECT_EQ(again->info, st->info);
    ASSERT_EQ(SsrwCloseStream(&st), 0);
    n = 50;
    EXPECT_EQ(SsrwStreamRead(again, buf, &n), 0);
    EXPECT_EQ(n, 50u);
}

TEST(CfbDirectory, InsertOrderLookupAndEnumeration) {
    std::string path = TempPath("tree.cfb");
    Created c(path);
    for (const wchar_t* name : {L"b", L"A", L"ab"}) ASSERT_EQ(Put(c.root, name, {1}), 0);
    auto& d = c.file->dir;
    uint32_t b = d[0].child;
    EXPECT_EQ(std::wstring(d[b].name), L"b");
    EXPECT_EQ(d[b].colour, 1);
    EXPECT_EQ(std::wstring(d[d[b].left].name), L"A");
    EXPECT_EQ(d[d[b].left].colour, 0);
    EXPECT_EQ(std::wstring(d[d[b].right].name), L"ab");
    SsrwStat* list = nullptr;
    int32_t count = 0;
    ASSERT_EQ(SsrwStorageEnumerate(c.root, &list, &count), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::wstring(list[0].name), L"b");
    EXPECT_EQ(std::wstring(list[1].name), L"A");
    EXPECT_EQ(std::wstring(list[2].name), L"ab");
    SsrwFreeStatArray(&list, count);
    uint32_t before = uint32_t(d.size());
    EXPECT_EQ(Put(c.root, L"B", {1}), SSRW_NOT_ALLOWED);  // "b" exists in the name order
    EXPECT_EQ(d.size(), before);                         // the failed slot was given back
    std::wstring name31(31, L'x'), name32(32, L'x');
    SsrwStream* st = nullptr;
    ASSERT_EQ(SsrwCreateStream(c.root, name31.c_str(), &st), 0);
    EXPECT_EQ(d[st->entry].nameLength, 64);
    EXPECT_EQ(SsrwCreateStream(c.root, name32.c_str(), &st), SSRW_INVALID);
}

TEST(CfbDirectory, CaseInsensitiveLookupAndScanFallback) {
    std::string path = TempPath("lookup.cfb");
    {
        Created c(path);
        for (const wchar_t* name : {L"DATA", L"m", L"z"}) ASSERT_EQ(Put(c.root, name, {7}), 0);
        ASSERT_EQ(c.Close(), 0);
    }
    // Swap the tree so that descent misses "z": hang it to the left of "DATA"
    // (as a writer sorting by another order would).
    auto bytes = FileBytes(path);
    Opened probe(path, SSRW_READ);
    uint32_t top = probe.file->dir[0].child, z;
    ASSERT_EQ(probe.file->FindChild(0, L"z", &z), 0);
    size_t dirOff = (size_t(probe.file->header.firstDirSector) + 1) * 512;
    probe.Close();
    ChWriteUInt32LE(0xFFFFFFFFu, bytes.data() + dirOff + top * 128 + 72);  // right of top
    ChWriteUInt32LE(z, bytes.data() + dirOff + top * 128 + 68);           // left of top
    ASSERT_TRUE(WriteBytes(path, bytes));
    Opened o(path, SSRW_READ);
    ASSERT_EQ(o.result, 0);
    SsrwStream* st = nullptr;
    EXPECT_EQ(SsrwOpenStream(o.root, L"data", &st), 0);
    EXPECT_EQ(SsrwOpenStream(o.root, L"Z", &st), 0);
    EXPECT_EQ(SsrwOpenStream(o.root, L"absent", &st), SSRW_NOT_FOUND);
}

TEST(CfbTables, FreeListKeepsAscendingOrder) {
    SsrwFile f;
    f.S = 512;
    f.fat.file = &f;
    for (uint32_t i = 0; i < 10; ++i) ASSERT_EQ(f.fat.SetEntry(i, ssrw::kEndOfChain), 0);
    ASSERT_EQ(f.fat.FreeSet({7}), 0);
    ASSERT_EQ(f.fat.FreeSet({3}), 0);
    ASSERT_EQ(f.fat.FreeSet({5}), 0);
    uint32_t a, b, c;
    ASSERT_EQ(f.fat.Allocate(false, &a), 0);
    ASSERT_EQ(f.fat.Allocate(false, &b), 0);
    ASSERT_EQ(f.fat.Allocate(false, &c), 0);
    EXPECT_EQ(std::vector<uint32_t>({a, b, c}), std::vector<uint32_t>({3, 5, 7}));
    ASSERT_EQ(f.fat.Allocate(false, &a), 0);
    EXPECT_EQ(a, 10u);
    // Trim drops a free run that reaches the end.
    ASSERT_EQ(f.fat.FreeSet({8, 9, 10, 4}), 0);
    f.fat.Trim();
    EXPECT_EQ(f.fat.n, 8u);
    ASSERT_EQ(f.fat.Allocate(false, &a), 0);
    EXPECT_EQ(a, 4u);
}

TEST(CfbTables, ChainGuards) {
    SsrwFile f;
    f.S = 512;
    f.fat.file = &f;
    // 0 -> 1 -> 2 -> end; 3 -> 3 (loop); 4 -> FATSECT; 5 -> 0x7FFFFFFF.
    const uint32_t t[] = {1, 2, ssrw::kEndOfChain, 3, ssrw::kFatSect, 0x7FFFFFFFu};
    for (uint32_t i = 0; i < 6; ++i) ASSERT_EQ(f.fat.SetEntry(i, t[i]), 0);
    std::vector<uint32_t> list;
    uint32_t last;
    EXPECT_EQ(f.fat.ChainToList(0, -1, &list), 0);
    EXPECT_EQ(list, std::vector<uint32_t>({0, 1, 2}));
    EXPECT_EQ(f.fat.ChainToList(0, 2, &list), 0);  // longer chains are cut
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(f.fat.WalkToLast(3, &last), SSRW_DAMAGED);
    EXPECT_EQ(f.fat.ChainToList(3, -1, &list), SSRW_DAMAGED);
    EXPECT_EQ(f.fat.ChainToList(4, 2, &list), SSRW_DAMAGED);
    EXPECT_EQ(f.fat.ChainToList(5, 2, &list), SSRW_DAMAGED);
    // A start at or beyond N, including ones that are negative as signed values.
    for (uint32_t start : {6u, 7u, 0x80000000u, 0xFFFFFFF0u}) {
        EXPECT_EQ(f.fat.ChainToList(start, 1, &list), SSRW_DAMAGED) << start;
        EXPECT_EQ(f.fat.ChainToList(start, -1, &list), SSRW_DAMAGED) << start;
        EXPECT_EQ(f.fat.WalkToLast(start, &last), SSRW_DAMAGED) << start;
    }
    EXPECT_EQ(f.fat.ChainToList(0, 7, &list), SSRW_INVALID);
    EXPECT_EQ(f.fat.ChainToList(2, 2, &list), SSRW_DAMAGED);  // ends before its length
    EXPECT_EQ(f.fat.FreeChain(3), SSRW_DAMAGED);
}

TEST(CfbTables, SectorsAtOrBeyondTwoGibibytesAreRefused) {
    std::string path = TempPath("far.cfb");
    {
        Created c(path);
        ASSERT_EQ(Put(c.root, L"s", Pattern(5000, 1)), 0);
        ASSERT_EQ(c.Close(), 0);
    }
    Opened o(path, SSRW_READ);
    ASSERT_EQ(o.result, 0);
    // (0x7FFFFF + 1) * 512 = 4 GiB: its low 32 bits would be the header.
    for (uint32_t n : {0x3FFFFFu, 0x7FFFFFu, 0x807FFFFFu}) {
        o.file->lastError = 0;
        EXPECT_EQ(o.file->GetSector(n), nullptr) << n;
        EXPECT_EQ(o.file->lastError, SSRW_IO);
        std::vector<uint8_t> buf(512);
        EXPECT_EQ(o.file->ReadSector(n, buf.data()), SSRW_IO);
    }
}

TEST(CfbLayout, DifatWhenTheFatOutgrowsTheHeader) {
    // 13,844 sectors in use before the FAT: 110 FAT sectors and one DIFAT sector.
    std::string path = TempPath("difat.cfb");
    {
        Created c(path);
        // Directory 1 sector + stream sectors: 13,843 sectors of data.
        ASSERT_EQ(Put(c.root, L"big", Pattern(13843u * 512u, 5)), 0);
        ASSERT_EQ(c.Close(), 0);
    }
    auto b = FileBytes(path);
    EXPECT_EQ(U32(b, 44), 110u);
    EXPECT_EQ(U32(b, 68), 13954u);
    EXPECT_EQ(U32(b, 72), 1u);
    size_t difat = (13954u + 1) * 512u;
    ASSERT_GE(b.size(), difat + 512);
    EXPECT_EQ(U32(b, difat), 13953u);
    EXPECT_EQ(U32(b, difat + 4), 0xFFFFFFFFu);
    EXPECT_EQ(U32(b, difat + 508), 0xFFFFFFFEu);
    Tree t;
    ASSERT_EQ(ReadTree(path, &t), 0);
    EXPECT_EQ(t["big"], Pattern(13843u * 512u, 5));
}

TEST(CfbApi, ModesAndArguments) {
    std::string path = TempPath("modes.cfb");
    void* h = FileOps_fopen(path.c_str(), "w+b");
    SsrwFile* f = nullptr;
    EXPECT_EQ(SsrwCreateFile(h, SSRW_WRITE, 3, &f), SSRW_INVALID);
    EXPECT_EQ(SsrwCreateFile(h, SSRW_READ, 0, &f), SSRW_NOT_ALLOWED);
    EXPECT_EQ(SsrwOpenFile(h, SSRW_WRITE, &f), SSRW_NOT_ALLOWED);
    EXPECT_EQ(SsrwCloseFile(nullptr), SSRW_INVALID);
    FileOps_fclose(h);
    {
        Created c(path);
        SsrwStream* st = nullptr;
        EXPECT_EQ(SsrwOpenStream(c.root, L"x", &st), SSRW_NOT_ALLOWED);
        SsrwStorage* sub = nullptr;
        EXPECT_EQ(SsrwOpenStorage(c.root, L"x", &sub), SSRW_INVALID);
        EXPECT_EQ(SsrwCreateStream(c.root, L"", &st), SSRW_INVALID);
        SsrwStorage* root = c.root;
        EXPECT_EQ(SsrwCloseStorage(&root), SSRW_INVALID);
        // Closing a storage closes the streams still open in it; their data stays.
        ASSERT_EQ(SsrwCreateStorage(c.root, L"sub", &sub), 0);
        ASSERT_EQ(SsrwCreateStream(sub, L"kept", &st), 0);
        uint32_t n = 5;
        ASSERT_EQ(SsrwStreamWrite(st, "hello", &n), 0);
        ASSERT_EQ(SsrwCloseStorage(&sub), 0);
        ASSERT_EQ(c.Close(), 0);
    }
    auto before = FileBytes(path);
    {
        Opened o(path, SSRW_READ);
        ASSERT_EQ(o.result, 0);
        SsrwStream* st = nullptr;
        EXPECT_EQ(SsrwCreateStream(o.root, L"new", &st), SSRW_INVALID);
        SsrwStorage* sub = nullptr;
        ASSERT_EQ(SsrwOpenStorage(o.root, L"sub", &sub), 0);
        ASSERT_EQ(SsrwOpenStream(sub, L"kept", &st), 0);
        uint32_t n = 1;
        EXPECT_EQ(SsrwStreamWrite(st, "x", &n), SSRW_INVALID);
        char buf[8] = {};
        n = 8;
        EXPECT_EQ(SsrwStreamRead(st, buf, &n), 0);
        EXPECT_EQ(std::string(buf, n), "hello");
        EXPECT_EQ(SsrwStreamSeek(st, -1, 0), SSRW_INVALID);
        EXPECT_EQ(SsrwStreamSeek(st, 0, 3), SSRW_INVALID);
        EXPECT_EQ(SsrwOpenStream(o.root, L"sub", &st), SSRW_NOT_STREAM);
        EXPECT_EQ(SsrwOpenStorage(sub, L"kept", &sub), SSRW_NOT_STORAGE);
        EXPECT_EQ(o.Close(), 0);
    }
    EXPECT_EQ(FileBytes(path), before);  // reading never writes
}

TEST(CfbLayout, TimesOfUntouchedEntriesSurviveEditing) {
    std::string path = TempPath("times.cfb");
    {
        Created c(path);
        ASSERT_EQ(Put(c.root, L"a", {1}), 0);
        SsrwStorage* s = nullptr;
        ASSERT_EQ(SsrwCreateStorage(c.root, L"keep", &s), 0);
        ASSERT_EQ(c.Close(), 0);
    }
    // Give the storage times as another writer would (raw FILETIMEs, one far future).
    auto bytes = FileBytes(path);
    Opened probe(path, SSRW_READ);
    uint32_t keep;
    ASSERT_EQ(probe.file->FindChild(0, L"keep", &keep), 0);
    size_t at = (size_t(probe.file->header.firstDirSector) + 1) * 512 + keep * 128;
    probe.Close();
    const uint64_t created = 132539328001234567ULL, modified = 0x0300000000000000ULL;
    ChWriteUInt32LE(uint32_t(created), bytes.data() + at + 100);
    ChWriteUInt32LE(uint32_t(created >> 32), bytes.data() + at + 104);
    ChWriteUInt32LE(uint32_t(modified), bytes.data() + at + 108);
    ChWriteUInt32LE(uint32_t(modified >> 32), bytes.data() + at + 112);
    ASSERT_TRUE(WriteBytes(path, bytes));
    {
        Opened o(path, SSRW_READWRITE);
        ASSERT_EQ(o.result, 0);
        EXPECT_EQ(o.file->dir[keep].creationTime, 1609459200);  // 2021-01-01, rounded down
        ASSERT_EQ(Put(o.root, L"b", {2}), 0);
        ASSERT_EQ(o.Close(), 0);
    }
    Opened o(path, SSRW_READ);
    ASSERT_EQ(o.result, 0);
    ASSERT_EQ(o.file->FindChild(0, L"keep", &keep), 0);
    EXPECT_EQ(o.file->dir[keep].creationRaw, created);
    EXPECT_EQ(o.file->dir[keep].modificationRaw, modified);
    uint32_t b;
    ASSERT_EQ(o.file->FindChild(0, L"b", &b), 0);
    EXPECT_EQ(o.file->dir[b].creationRaw, 0u);
}

TEST(CfbLayout, FreedTailSectorsLeaveTheTable) {
    std::string path = TempPath("shrink.cfb");
    {
        Created c(path);
        ASSERT_EQ(Put(c.root, L"a", Pattern(20000, 1)), 0);
        ASSERT_EQ(c.Close(), 0);
    }
    uint32_t sectorsBefore;
    { Opened o(path, SSRW_READ); sectorsBefore = o.file->fat.n; }
    {
        Opened o(path, SSRW_READWRITE);
        SsrwStream* st = nullptr;
        ASSERT_EQ(SsrwOpenStream(o.root, L"a", &st), 0);
        ASSERT_EQ(SsrwStreamSeek(st, 5000, 0), 0);
        ASSERT_EQ(SsrwCloseStream(&st), 0);
        ASSERT_EQ(o.Close(), 0);
    }
    Opened o(path, SSRW_READ);
    ASSERT_EQ(o.result, 0);
    EXPECT_LT(o.file->fat.n, sectorsBefore - 20);
    Tree t;
    ASSERT_EQ(ReadTreeOf(o.file, &t), 0);
    EXPECT_EQ(t["a"], Pattern(5000, 1));
}

TEST(CfbDirectory, LoopsAndOutOfRangeLinksAreRefused) {
    std::string path = TempPath("loop.cfb");
    {
        Created c(path);
        SsrwStorage* s = nullptr;
        ASSERT_EQ(SsrwCreateStorage(c.root, L"s", &s), 0);
        ASSERT_EQ(Put(s, L"x", {1}), 0);
        ASSERT_EQ(c.Close(), 0);
    }
    auto good = FileBytes(path);
    Opened probe(path, SSRW_READ);
    uint32_t s, x;
    ASSERT_EQ(probe.file->FindChild(0, L"s", &s), 0);
    ASSERT_EQ(probe.file->FindChild(s, L"x", &x), 0);
    size_t dirOff = (size_t(probe.file->header.firstDirSector) + 1) * 512;
    probe.Close();
    struct Case {
        uint32_t entry, field, value;
    } cases[] = {
        {x, 76, s},             // x's child is its own parent
        {x, 68, x},             // x is its own left sibling
        {s, 76, 0},             // storage's child is the root
        {x, 72, 0xFFFFFFF0u},   // not NOSTREAM, beyond the directory
        {x, 72, 4},             // one past the last entry
    };
    for (const Case& k : cases) {
        auto bad = good;
        ChWriteUInt32LE(k.value, bad.data() + dirOff + k.entry * 128 + k.field);
        ASSERT_TRUE(WriteBytes(path, bad));
        Opened o(path, SSRW_READ);
        EXPECT_EQ(o.result, SSRW_BAD_DIRECTORY) << k.entry << " " << k.field << " " << k.value;
    }
}

TEST(CfbLayout, VersionThreeIgnoresTheHighWordOfSizes) {
    std::string path = TempPath("v3size.cfb");
    {
        Created c(path);
        ASSERT_EQ(Put(c.root, L"s", Pattern(5000, 1)), 0);
        ASSERT_EQ(c.Close(), 0);
    }
    auto bytes = FileBytes(path);
    uint32_t s;
    size_t dirOff;
    {
        Opened probe(path, SSRW_READ);
        ASSERT_EQ(probe.file->FindChild(0, L"s", &s), 0);
        dirOff = (size_t(probe.file->header.firstDirSector) + 1) * 512;
    }
    ChWriteUInt32LE(7, bytes.data() + dirOff + s * 128 + 124);
    ASSERT_TRUE(WriteBytes(path, bytes));
    Tree t;
    ASSERT_EQ(ReadTree(path, &t), 0);
    EXPECT_EQ(t["s"], Pattern(5000, 1));
}

TEST(CfbApi, MemoryFilesCannotBeFlushed) {
    InstallDefaultFileOps();
    auto bytes = FileBytes("fixtures/word/word_styles.doc");
    uint8_t* holder = bytes.data();
    SsrwFile* file = nullptr;
    EXPECT_EQ(SsrwOpenMemory(nullptr, bytes.size(), SSRW_READ, &file), SSRW_INVALID);
    ASSERT_EQ(SsrwOpenMemory(&holder, bytes.size(), SSRW_READWRITE, &file), 0);
    SsrwStorage* root = nullptr;
    ASSERT_EQ(SsrwGetRootStorage(file, &root), 0);
    uint32_t n = 3;
    // The new stream's data is written through a sector write, which fails.
    SsrwResult put = SsrwPutStream(root, L"new", "abc", &n);
    SsrwResult close = SsrwCloseFile(&file);
    EXPECT_TRUE(put == SSRW_IO || close == SSRW_IO) << put << " " << close;
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(bytes, FileBytes("fixtures/word/word_styles.doc"));
}

TEST(CfbStreams, CraftedStartSectorsAreDamageNotIndexes) {
    std::string path = TempPath("start.cfb");
    {
        Created c(path);
        ASSERT_EQ(Put(c.root, L"big", Pattern(5000, 1)), 0);
        ASSERT_EQ(Put(c.root, L"small", Pattern(100, 2)), 0);
        ASSERT_EQ(c.Close(), 0);
    }
    auto good = FileBytes(path);
    uint32_t big, small, fatN, miniN;
    size_t dirOff;
    {
        Opened probe(path, SSRW_READ);
        ASSERT_EQ(probe.file->FindChild(0, L"big", &big), 0);
        ASSERT_EQ(probe.file->FindChild(0, L"small", &small), 0);
        fatN = probe.file->fat.n;
        miniN = probe.file->miniFat.n;
        dirOff = (size_t(probe.file->header.firstDirSector) + 1) * 512;
    }
    struct Case {
        uint32_t entry, start;
    } cases[] = {{big, fatN}, {big, 0x80000001u}, {big, 0xFFFFFFF0u}, {small, miniN}, {small, 0xFFFFFFFCu}};
    for (const Case& k : cases) {
        auto bad = good;
        ChWriteUInt32LE(k.start, bad.data() + dirOff + k.entry * 128 + 116);
        ASSERT_TRUE(WriteBytes(path, bad));
        Opened o(path, SSRW_READ);
        ASSERT_EQ(o.result, 0);
        SsrwStream* st = nullptr;
        EXPECT_EQ(SsrwOpenStream(o.root, o.file->dir[k.entry].name, &st), SSRW_DAMAGED) << k.start;
    }
}

TEST(CfbLayout, FourKibibyteSectorsMakeAVersionFourFile) {
    std::string path = TempPath("v4.cfb");
    Tree tree;
    tree["a"] = Pattern(100, 1);
    tree["b"] = Pattern(50000, 2);
    {
        void* h = FileOps_fopen(path.c_str(), "w+b");
        SsrwFile* f = nullptr;
        ASSERT_EQ(SsrwCreateFile(h, SSRW_WRITE, 4096, &f), 0);
        SsrwStorage* root = nullptr;
        SsrwGetRootStorage(f, &root);
        for (const auto& [name, bytes] : tree) ASSERT_EQ(Put(root, W(name).c_str(), bytes), 0);
        ASSERT_EQ(SsrwCloseFile(&f), 0);
        FileOps_fclose(h);
    }
    auto b = FileBytes(path);
    EXPECT_EQ(ChReadUInt16LE(b.data() + 26), 4);
    EXPECT_EQ(ChReadUInt16LE(b.data() + 30), 12);
    EXPECT_EQ(ChReadUInt16LE(b.data() + 32), 6);
    EXPECT_EQ(U32(b, 40), 1u);  // directory sectors are counted in version 4
    EXPECT_EQ(b.size() % 4096, 0u);
    Tree back;
    ASSERT_EQ(ReadTree(path, &back), 0);
    EXPECT_EQ(back, tree);
}

TEST(CfbDirectory, ScanFallbackStaysInsideItsStorage) {
    // root/A/B holds "Z" and "A"; the inner "A" is moved to the wrong side of "Z",
    // so descent misses it: the scan must find the inner "A", not the outer one
    // (which is open above and belongs to another storage).
    std::string path = TempPath("ancestor.cfb");
    {
        Created c(path);
        SsrwStorage *a = nullptr, *b = nullptr, *z = nullptr, *inner = nullptr;
        ASSERT_EQ(SsrwCreateStorage(c.root, L"A", &a), 0);
        ASSERT_EQ(SsrwCreateStorage(a, L"B", &b), 0);
        ASSERT_EQ(SsrwCreateStorage(b, L"Z", &z), 0);
        ASSERT_EQ(SsrwCreateStorage(b, L"A", &inner), 0);
        ASSERT_EQ(c.Close(), 0);
    }
    auto bytes = FileBytes(path);
    uint32_t z, inner;
    size_t dirOff;
    {
        Opened probe(path, SSRW_READ);
        auto& d = probe.file->dir;
        z = 3;
        ASSERT_EQ(std::wstring(d[z].name), L"Z");
        inner = d[z].left;
        ASSERT_EQ(std::wstring(d[inner].name), L"A");
        dirOff = (size_t(probe.file->header.firstDirSector) + 1) * 512;
    }
    ChWriteUInt32LE(0xFFFFFFFFu, bytes.data() + dirOff + z * 128 + 68);
    ChWriteUInt32LE(inner, bytes.data() + dirOff + z * 128 + 72);
    ASSERT_TRUE(WriteBytes(path, bytes));
    Opened o(path, SSRW_READ);
    ASSERT_EQ(o.result, 0);
    SsrwStorage *a = nullptr, *b = nullptr, *again = nullptr;
    ASSERT_EQ(SsrwOpenStorage(o.root, L"A", &a), 0);
    ASSERT_EQ(SsrwOpenStorage(a, L"B", &b), 0);
    ASSERT_EQ(SsrwOpenStorage(b, L"A", &again), 0);
    EXPECT_EQ(again->entry, inner);
    std::vector<CfbEntryInfo> entries;
    ASSERT_EQ(CfbListEntries(o.file, &entries), 0);
    std::vector<std::string> paths;
    for (const auto& e : entries) paths.push_back(e.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"", "A", "A/B", "A/B/Z", "A/B/A"}));
}

TEST(CfbDirectory, LookupNeverAnswersWithAnotherStoragesEntry) {
    std::string path = TempPath("other.cfb");
    {
        Created c(path);
        SsrwStorage* s = nullptr;
        ASSERT_EQ(SsrwCreateStorage(c.root, L"S", &s), 0);
        ASSERT_EQ(Put(s, L"\x05" L"DocumentSummaryInformation", {1, 2, 3}), 0);
        ASSERT_EQ(Put(c.root, L"WordDocument", {4}), 0);
        ASSERT_EQ(c.Close(), 0);
    }
    Opened o(path, SSRW_READ);
    ASSERT_EQ(o.result, 0);
    SsrwStream* st = nullptr;
    EXPECT_EQ(SsrwOpenStream(o.root, L"\x05" L"DocumentSummaryInformation", &st), SSRW_NOT_FOUND);
    EXPECT_EQ(SsrwOpenStream(o.root, L"WordDocument", &st), 0);
}
