// Storages kept for round trip: storage trees read into memory and written back,
// copies from a document being read into one being written with a skip list,
// property-set stream copies; real documents compared with olefile where it is installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/cfb/CfbListing.h"
#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "base/oc/OcBinaryReader.h"
#include "base/oc/OcMacros.h"
#include "common/LM_FileOperations/LM_FaultFileOperations.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "common/LM_FileOperations/default/LMDefaultFileOperations.h"

using OcMacros::OcStorage;
using OcMacros::OcStorageOrStream;
using OcMacros::OcStream;

namespace {

int32_t CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return 0;
}

std::string TempPath(const std::string& name) {
    if (!VRN::LMInstalledFileOperations()) LMInitializerFileOperation{};
    return FileOps_PathToUtf8(FileOps_TemporaryFileNamed(lmstring(("lumora_oc_" + name).c_str())));
}

std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> v(size);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : v) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    return v;
}

SsrwClsid Clsid(uint32_t d1) {
    SsrwClsid id;
    id.data1 = d1;
    id.data2 = 0x1234;
    id.data4[7] = 0x46;
    return id;
}

std::string Utf8(const char16_t* s) {
    std::string out;
    for (; *s; ++s) {
        if (*s < 0x20)
            out += "\\x" + std::to_string(unsigned(*s));
        else
            out += char(*s);
    }
    return out;
}

// A compound file open through the wrappers, for reading or for writing.
class File {
public:
    File(const std::string& path, bool create) {
        if (!VRN::LMInstalledFileOperations()) LMInitializerFileOperation{};
        m_handle = FileOps_fopen(path.c_str(), create ? "w+b" : "rb");
        EXPECT_NE(m_handle, nullptr) << path;
        if (create)
            root.Create(m_handle);
        else
            root.Open(m_handle, SSRW_READ);
    }
    ~File() { Close(); }
    void Close() {
        if (root.IsOpen()) root.Close(false);
        if (m_handle) FileOps_fclose(m_handle);
        m_handle = nullptr;
    }

    SsrwOORootStorage root;

private:
    void* m_handle = nullptr;
};

// Every entry below a storage: "S path clsid" for storages, "F path clsid" with
// the bytes for streams.
using Listing = std::map<std::string, std::vector<uint8_t>>;

void ListInto(SsrwOOStorage* storage, const std::string& prefix, Listing& out) {
    int32_t count = 0;
    std::unique_ptr<SsrwOOStatInfo[]> entries(storage->Enumerate(count));
    for (int32_t i = 0; i < count; ++i) {
        SsrwOOStatInfo& e = entries[i];
        std::string path = prefix + Utf8(e.GetNameUtf16());
        SsrwClsid id;
        e.GetClassId(&id);
        if (e.IsStream()) {
            std::unique_ptr<SsrwOOStorageStream> s(storage->OpenStream(e.GetNameUtf16()));
            std::vector<uint8_t> bytes(e.GetSize());
            uint32_t n = uint32_t(bytes.size());
            if (n) s->Read(bytes.data(), n);
            bytes.resize(n);
            out["F " + path + " " + CfbClsidText(id)] = bytes;
        } else {
            out["S " + path + " " + CfbClsidText(id)] = {};
            std::unique_ptr<SsrwOOStorage> child(storage->OpenStorage(e.GetNameUtf16()));
            ListInto(child.get(), path + "/", out);
        }
    }
}

Listing ListFile(const std::string& path) {
    File f(path, false);
    Listing out;
    ListInto(&f.root, "", out);
    return out;
}

// A source document of our own: a macro project three storages deep with class
// ids, an empty storage, an empty stream, streams on both sides of the mini-stream
// cutoff, and the two property-set streams.
void WriteSource(const std::string& path) {
    File f(path, true);
    auto put = [](SsrwOOStorage* s, const char16_t* name, const std::vector<uint8_t>& bytes) {
        static const uint8_t nothing = 0;
        uint32_t n = uint32_t(bytes.size());
        s->PutStream(name, bytes.empty() ? &nothing : bytes.data(), n);
    };
    put(&f.root, u"WordDocument", Pattern(9000, 1));
    put(&f.root, u"\x05SummaryInformation", Pattern(300, 2));
    put(&f.root, u"\x05" u"DocumentSummaryInformation", Pattern(200, 3));
    put(&f.root, u"SummaryInformation", Pattern(10, 4));
    {
        std::unique_ptr<SsrwOOStorage> macros(f.root.CreateStorage(u"Macros"));
        macros->SetClass(Clsid(0xAAAA0001));
        put(macros.get(), u"PROJECT", Pattern(450, 5));
        put(macros.get(), u"Empty", {});
        std::unique_ptr<SsrwOOStorage> vba(macros->CreateStorage(u"VBA"));
        vba->SetClass(Clsid(0xAAAA0002));
        put(vba.get(), u"dir", Pattern(5000, 6));
        put(vba.get(), u"_VBA_PROJECT", Pattern(7, 7));
        std::unique_ptr<SsrwOOStorage> deep(vba->CreateStorage(u"Deep"));
        put(deep.get(), u"Module1", Pattern(70000, 8));
        std::unique_ptr<SsrwOOStorage> hollow(macros->CreateStorage(u"Hollow"));
        hollow->Close(false);
        deep->Close(false);
        vba->Close(false);
        macros->Close(false);
    }
    {
        std::unique_ptr<SsrwOOStorage> pool(f.root.CreateStorage(u"ObjectPool"));
        std::unique_ptr<SsrwOOStorage> object(pool->CreateStorage(u"_1234"));
        object->SetClass(Clsid(0xBBBB0001));
        std::unique_ptr<SsrwOOStorageStream> ole(object->CreateStream(u"\x01Ole"));
        uint32_t n = 20;
        std::vector<uint8_t> bytes = Pattern(20, 9);
        ole->Write(bytes.data(), n);
        ole->SetClassId(Clsid(0xBBBB0002));
        ole->Close(false);
        object->Close(false);
        pool->Close(false);
    }
    f.Close();
}

// Only the entries below a prefix, with the prefix cut off.
Listing Below(const Listing& all, const std::string& prefix) {
    Listing out;
    for (const auto& [key, bytes] : all) {
        std::string kind = key.substr(0, 2);
        std::string rest = key.substr(2);
        if (rest.compare(0, prefix.size(), prefix) == 0 && rest.size() > prefix.size())
            out[kind + rest.substr(prefix.size())] = bytes;
    }
    return out;
}

Listing Without(Listing all, const std::set<std::string>& topNames) {
    for (auto it = all.begin(); it != all.end();) {
        std::string rest = it->first.substr(2);
        std::string top = rest.substr(0, rest.find_first_of("/ "));
        it = topNames.count(top) ? all.erase(it) : std::next(it);
    }
    return all;
}

// Class ids dropped from every key (a kept tree of streams carries none).
Listing NoStreamClsids(const Listing& all) {
    Listing out;
    for (const auto& [key, bytes] : all) {
        if (key[0] == 'F')
            out[key.substr(0, key.rfind(' '))] = bytes;
        else
            out[key] = bytes;
    }
    return out;
}

class StubReader : public OcBinaryReader {
public:
    explicit StubReader(SsrwOORootStorage* r) : root(r) {}
    SsrwOORootStorage* GetRootStorage() override { return root; }
    OcEshObjectFactory* GetEshObjectFactory() override { return nullptr; }
    OcEshReader* GetEshReader() override { return nullptr; }
    OcEshReader* CreateEshReader() override { return nullptr; }
    SsrwOORootStorage* root;
};

class StubWriter : public OcBinaryWriter {
public:
    explicit StubWriter(SsrwOORootStorage* r) : output(r) {}
    void WriteFormatHeader() override {}
    void WriteFormatTrailer() override {}
    SsrwOORootStorage* GetOutputRoot() override { return output; }
    SsrwOORootStorage* output;
};

const OcStorageOrStream* Child(const OcStorage& s, const char16_t* name) {
    for (const OcStorageOrStream* c : s.children)
        if (c && c->name == name) return c;
    return nullptr;
}

// --- kept trees -------------------------------------------------------------

TEST(OcMacros, TreeReadKeepsNamesOrderNestingAndBytes) {
    std::string src = TempPath("macros_src.cfb");
    try { WriteSource(src); } catch (const CsException& e) { FAIL() << e.code; }
    File f(src, false);
    std::unique_ptr<SsrwOOStorage> macros(f.root.OpenStorage(u"Macros"));
    OcStorage* tree = nullptr;
    OcReadMacroStorage(&tree, macros.get());
    std::unique_ptr<OcStorage> owned(tree);
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->name.IsEmpty());

    // Children come in the order the storage enumerates them.
    int32_t count = 0;
    std::unique_ptr<SsrwOOStatInfo[]> entries(macros->Enumerate(count));
    ASSERT_EQ(tree->children.GetCount(), uint32_t(count));
    for (int32_t i = 0; i < count; ++i) EXPECT_TRUE(tree->children[i]->name == entries[i].GetNameUtf16());

    auto* project = dynamic_cast<const OcStream*>(Child(*tree, u"PROJECT"));
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->Kind(), 1);
    EXPECT_EQ(std::vector<uint8_t>(project->data.bytes, project->data.bytes + project->data.size), Pattern(450, 5));
    auto* empty = dynamic_cast<const OcStream*>(Child(*tree, u"Empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->data.size, 0u);
    auto* hollow = dynamic_cast<const OcStorage*>(Child(*tree, u"Hollow"));
    ASSERT_NE(hollow, nullptr);
    EXPECT_EQ(hollow->children.GetCount(), 0u);
    auto* vba = dynamic_cast<const OcStorage*>(Child(*tree, u"VBA"));
    ASSERT_NE(vba, nullptr);
    EXPECT_EQ(vba->Kind(), 0);
    EXPECT_EQ(vba->classId.data1, 0xAAAA0002u);
    auto* deep = dynamic_cast<const OcStorage*>(Child(*vba, u"Deep"));
    ASSERT_NE(deep, nullptr);
    auto* module = dynamic_cast<const OcStream*>(Child(*deep, u"Module1"));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(module->data.bytes, module->data.bytes + module->data.size), Pattern(70000, 8));
}

TEST(OcMacros, TreeWrittenBackIsTheSourceByteForByteAndCanBeWrittenAgain) {
    std::string src = TempPath("macros_rt_src.cfb");
    std::string dst = TempPath("macros_rt_dst.cfb");
    WriteSource(src);
    OcStorage* tree = nullptr;
    {
        File f(src, false);
        std::unique_ptr<SsrwOOStorage> macros(f.root.OpenStorage(u"Macros"));
        OcReadMacroStorage(&tree, macros.get());
    }
    std::unique_ptr<OcStorage> owned(tree);
    {
        File out(dst, true);
        for (const char16_t* name : {u"Macros", u"Again"}) {
            std::unique_ptr<SsrwOOStorage> target(out.root.CreateStorage(name));
            OcWriteMacroStorage(tree, target.get());
            target->Close(false);
        }
    }
    Listing source = Below(ListFile(src), "Macros/");
    Listing written = ListFile(dst);
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(Below(written, "Macros/"), source);
    EXPECT_EQ(Below(written, "Again/"), source);
}

TEST(OcMacros, EmptyStorageGivesEmptyRootAndWritesNothing) {
    std::string src = TempPath("macros_empty_src.cfb");
    WriteSource(src);
    OcStorage* tree = nullptr;
    {
        File f(src, false);
        std::unique_ptr<SsrwOOStorage> macros(f.root.OpenStorage(u"Macros"));
        std::unique_ptr<SsrwOOStorage> hollow(macros->OpenStorage(u"Hollow"));
        OcReadMacroStorage(&tree, hollow.get());
    }
    std::unique_ptr<OcStorage> owned(tree);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->children.GetCount(), 0u);

    std::string dst = TempPath("macros_empty_dst.cfb");
    {
        File out(dst, true);
        OcWriteMacroStorage(tree, &out.root);
        OcWriteMacroStorage(nullptr, &out.root);
    }
    EXPECT_TRUE(ListFile(dst).empty());
}

TEST(OcMacros, ReadingAgainReplacesTheHeldTree) {
    std::string src = TempPath("macros_again_src.cfb");
    WriteSource(src);
    File f(src, false);
    std::unique_ptr<SsrwOOStorage> macros(f.root.OpenStorage(u"Macros"));
    std::unique_ptr<SsrwOOStorage> vba(macros->OpenStorage(u"VBA"));
    OcStorage* tree = nullptr;
    OcReadMacroStorage(&tree, macros.get());
    OcReadMacroStorage(&tree, vba.get());
    std::unique_ptr<OcStorage> owned(tree);
    ASSERT_NE(Child(*tree, u"dir"), nullptr);
    EXPECT_EQ(Child(*tree, u"PROJECT"), nullptr);
}

// A real document whose directory claims a stream of 2 GiB: the read fails with
// the library's code and the holder keeps what it had.
TEST(OcMacros, DamagedStreamSizeFailsWithoutTouchingTheHolder) {
    File f("fixtures/malformed/bad_cfb_stream_size.doc", false);
    OcStorage* previous = new OcStorage;
    OcStorage* tree = previous;
    EXPECT_EQ(CodeOf([&] { OcReadMacroStorage(&tree, &f.root); }), SSRW_INVALID);
    EXPECT_EQ(tree, previous);
    delete tree;
}

// A stream that claims far more than it yields: the buffer grows with what
// arrives, never to the claimed size.
class ClaimingStream : public SsrwOOStream {
public:
    uint32_t claimed = 0;
    std::vector<uint8_t> data;
    uint32_t pos = 0;
    std::vector<uint32_t> asks;

    void Read(void* buffer, uint32_t& count) override {
        asks.push_back(count);
        uint32_t n = std::min<uint32_t>(count, uint32_t(data.size()) - pos);
        if (n) std::memcpy(buffer, data.data() + pos, n);
        pos += n;
        count = n;
    }
    uint32_t Remaining() override { return claimed - pos; }
    void Seek(int32_t, int) override {}
    uint32_t Tell() override { return pos; }
    uint8_t ReadUInt8() override { return 0; }
    int16_t ReadInt16() override { return 0; }
    uint16_t ReadUInt16() override { return 0; }
    uint32_t ReadUInt32() override { return 0; }
    int32_t ReadInt32() override { return 0; }
    float ReadFloat() override { return 0; }
    double ReadDouble() override { return 0; }
    char16_t ReadWChar() override { return 0; }
    void ReadWString(uint32_t& count, char16_t*) override { count = 0; }
    void ReadString(uint32_t& count, char*) override { count = 0; }
    int Close(bool) override { return 0; }
    void SetClassId(const SsrwClsid&) override {}
    SsrwOOStatInfo* GetStat() override { return nullptr; }
    void Write(const void*, uint32_t& count) override { count = 0; }
    void WriteUInt8(uint8_t) override {}
    void WriteInt16(int16_t) override {}
    void WriteUInt16(uint16_t) override {}
    void WriteUInt32(uint32_t) override {}
    void WriteInt32(int32_t) override {}
    void WriteFloat(uint32_t) override {}
    void WriteDouble(uint64_t) override {}
    void WriteWChar(char16_t) override {}
    void WriteWString(const char16_t*, uint32_t& count) override { count = 0; }
};

TEST(OcMacros, WholeStreamReadAllocatesOnlyWhatArrives) {
    struct Case {
        uint32_t claimed, entrySize, delivered, expected;
        uint32_t largestAsk;
    };
    const Case cases[] = {
        {0xFFFFFFF0u, 0xFFFFFFF0u, 10, 10, 1u << 20},          // huge claim, little data
        {3u << 20, 3u << 20, 3u << 20, 3u << 20, 2u << 20},    // large stream read in doubling pieces
        {5000, 0xFFFFFFFFu, 5000, 5000, 5000},                  // entry size above what remains
        {5000, 100, 5000, 100, 100},                            // entry size below what remains
        {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ClaimingStream s;
        s.claimed = c.claimed;
        s.data = Pattern(c.delivered, 11);
        OcBinaryData out;
        OcReadWholeStream(&s, c.entrySize, out);
        ASSERT_EQ(out.size, c.expected) << c.claimed;
        if (c.expected) {
            EXPECT_EQ(std::memcmp(out.bytes, s.data.data(), c.expected), 0);
        }
        uint32_t largest = 0;
        for (uint32_t a : s.asks) largest = std::max(largest, a);
        EXPECT_LE(largest, c.largestAsk) << c.claimed;
    }
}

// Storages nested far deeper than a call stack would survive are destroyed
// without recursion.
TEST(OcMacros, VeryDeepKeptTreeIsDestroyed) {
    auto* root = new OcStorage;
    OcStorage* cur = root;
    for (int i = 0; i < 300000; ++i) {
        auto* next = new OcStorage;
        cur->children.Append(next);
        cur = next;
    }
    auto* leaf = new OcStream;
    leaf->data.Assign(reinterpret_cast<const uint8_t*>("x"), 1);
    cur->children.Append(leaf);
    delete root;
}

TEST(OcMacros, NestedStoragesReadWrittenAndCopiedWithoutRecursionLimits) {
    std::string src = TempPath("macros_deep_src.cfb");
    const int depth = 200;
    {
        File f(src, true);
        std::vector<std::unique_ptr<SsrwOOStorage>> chain;
        SsrwOOStorage* cur = &f.root;
        for (int i = 0; i < depth; ++i) {
            chain.emplace_back(cur->CreateStorage(u"L"));
            cur = chain.back().get();
        }
        std::vector<uint8_t> bytes = Pattern(33, 1);
        uint32_t n = 33;
        cur->PutStream(u"Bottom", bytes.data(), n);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Close(false);
    }
    OcStorage* tree = nullptr;
    {
        File f(src, false);
        StubReader reader(&f.root);
        reader.ReadMacroStorage(&tree, &f.root);
    }
    std::unique_ptr<OcStorage> owned(tree);
    std::string dst = TempPath("macros_deep_dst.cfb");
    std::string copy = TempPath("macros_deep_copy.cfb");
    {
        File out(dst, true);
        StubWriter writer(&out.root);
        writer.WriteMacroStorage(tree, &out.root);
    }
    {
        File in(src, false);
        File out(copy, true);
        StubWriter writer(&out.root);
        writer.CopyStorageTree(&out.root, &in.root);
    }
    Listing source = ListFile(src);
    std::string bottom = "F ";
    for (int i = 0; i < depth; ++i) bottom += "L/";
    bottom += "Bottom ";
    ASSERT_EQ(source.count(bottom), 1u);
    EXPECT_EQ(ListFile(dst), source);
    EXPECT_EQ(ListFile(copy), source);
}

// --- copies from the document being read ------------------------------------

TEST(OcMacros, CopyStorageEntriesSkipsExactNamesOnly) {
    std::string src = TempPath("copy_src.cfb");
    std::string dst = TempPath("copy_dst.cfb");
    WriteSource(src);
    {
        File in(src, false);
        File out(dst, true);
        StubReader reader(&in.root);
        StubWriter writer(&out.root);
        const char16_t* skip[] = {u"WordDocument", u"Macros", u"objectpool", nullptr};
        writer.CopyStorageEntries(skip, reader);
    }
    Listing source = ListFile(src);
    Listing written = ListFile(dst);
    EXPECT_EQ(written, Without(source, {"WordDocument", "Macros"}));
    EXPECT_TRUE(written.count("S ObjectPool/_1234 BBBB0001-1234-0000-0000-000000000046"));
    EXPECT_TRUE(written.count("F ObjectPool/_1234/\\x1Ole BBBB0002-1234-0000-0000-000000000046"));
}

TEST(OcMacros, CopyStorageEntriesWithoutSourceRootDoesNothing) {
    std::string dst = TempPath("copy_noroot_dst.cfb");
    {
        File out(dst, true);
        StubWriter writer(&out.root);
        StubReader none(nullptr);
        writer.CopyStorageEntries(nullptr, none);
        SsrwOORootStorage closed;
        StubReader notOpen(&closed);
        writer.CopyStorageEntries(nullptr, notOpen);
    }
    EXPECT_TRUE(ListFile(dst).empty());
}

TEST(OcMacros, CopyStorageTreeCarriesClassIdsAtEveryLevel) {
    std::string src = TempPath("tree_src.cfb");
    std::string dst = TempPath("tree_dst.cfb");
    WriteSource(src);
    {
        File in(src, false);
        File out(dst, true);
        StubWriter writer(&out.root);
        std::unique_ptr<SsrwOOStorage> from(in.root.OpenStorage(u"ObjectPool"));
        std::unique_ptr<SsrwOOStorage> to(out.root.CreateStorage(u"Pool"));
        writer.CopyStorageTree(to.get(), from.get());
        to->Close(false);
    }
    Listing written = ListFile(dst);
    EXPECT_EQ(Below(written, "Pool/"), Below(ListFile(src), "ObjectPool/"));
    EXPECT_TRUE(written.count("F Pool/_1234/\\x1Ole BBBB0002-1234-0000-0000-000000000046"));
}

TEST(OcMacros, CopySummaryStreamsTakesOnlyThePropertySetStreams) {
    std::string src = TempPath("summary_src.cfb");
    std::string dst = TempPath("summary_dst.cfb");
    WriteSource(src);
    {
        File in(src, false);
        File out(dst, true);
        StubWriter writer(&out.root);
        writer.CopySummaryStreams(&out.root, &in.root);
    }
    Listing source = ListFile(src);
    Listing expected;
    for (const auto& [key, bytes] : source)
        if (key.find("\\x5SummaryInformation") != std::string::npos ||
            key.find("\\x5DocumentSummaryInformation") != std::string::npos)
            expected[key] = bytes;
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_EQ(ListFile(dst), expected);
}

// --- failing file operations --------------------------------------------------

// Reads the source whole, copies its entries and writes the kept tree again
// under "Kept", closing everything with errors reported; 0 or the code thrown.
int32_t SaveThroughEveryPath(const std::string& src, const std::string& dst) {
    void* in = FileOps_fopen(src.c_str(), "rb");
    void* out = FileOps_fopen(dst.c_str(), "w+b");
    int32_t code = 0;
    try {
        if (!in || !out) throw CsException(CsError::CannotOpen);
        std::unique_ptr<OcStorage> tree;
        SsrwOORootStorage source, output;
        source.Open(in, SSRW_READ);
        StubReader reader(&source);
        StubWriter writer(&output);
        OcStorage* raw = nullptr;
        reader.ReadMacroStorage(&raw, &source);
        tree.reset(raw);
        output.Create(out);
        writer.CopyStorageEntries(nullptr, reader);
        std::unique_ptr<SsrwOOStorage> kept(output.CreateStorage(u"Kept"));
        writer.WriteMacroStorage(tree.get(), kept.get());
        kept->Close(false);
        output.Close(false);
    } catch (const CsException& e) {
        code = e.code;
    }
    if (in) FileOps_fclose(in);
    if (out && FileOps_fclose(out) != 0 && code == 0) code = CsError::ShortWrite;
    return code;
}

TEST(OcMacrosFaults, EveryFailingFileCallEndsInACodeOrAWholeFile) {
    std::string src = TempPath("fault_src.cfb");
    std::string dst = TempPath("fault_dst.cfb");
    WriteSource(src);
    ASSERT_EQ(SaveThroughEveryPath(src, dst), 0);
    const Listing expected = ListFile(dst);
    ASSERT_EQ(NoStreamClsids(Below(expected, "Kept/")), NoStreamClsids(Without(expected, {"Kept"})));

    auto fault = std::make_shared<VRN::LM_FaultFileOperations>(std::make_shared<VRN::LMDefaultFileOperations>());
    VRN::LMInstallFileOperations(fault);
    struct Restore {
        ~Restore() { VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>()); }
    } restore;
    using F = VRN::LM_FaultFileOperations;
    for (uint32_t mask : {uint32_t(F::OpRead), uint32_t(F::OpWrite), uint32_t(F::OpSeek), uint32_t(F::OpClose)}) {
        uint64_t n = 1;
        for (; n < 20000; ++n) {
            fault->FailAt(mask, n);
            int32_t code = SaveThroughEveryPath(src, dst);
            bool fired = fault->Fired();
            fault->FailAt(0, 0);
            if (!fired) {
                EXPECT_EQ(code, 0);
                break;
            }
            if (code == 0) {
                EXPECT_EQ(ListFile(dst), expected) << "mask " << mask << " call " << n;
            }
        }
        EXPECT_GT(n, 1u) << "mask " << mask;
        EXPECT_LT(n, 20000u) << "mask " << mask;
    }
}

// --- real documents -----------------------------------------------------------

const char* const kDocuments[] = {
    "fixtures/word/word_kitchen_sink.doc",
    "fixtures/word/word_images.doc",
    "fixtures/sheet/sheet_formulas.xls",
    "fixtures/slides/slides_deck.ppt",
};

class OcMacrosDocument : public ::testing::TestWithParam<const char*> {};

TEST_P(OcMacrosDocument, WholeDocumentKeptAndWrittenBackUnchanged) {
    std::string dst = TempPath("doc_kept.cfb");
    OcStorage* tree = nullptr;
    {
        File in(GetParam(), false);
        OcReadMacroStorage(&tree, &in.root);
    }
    std::unique_ptr<OcStorage> owned(tree);
    {
        File out(dst, true);
        OcWriteMacroStorage(tree, &out.root);
    }
    Listing source = ListFile(GetParam());
    ASSERT_GT(source.size(), 3u);
    // Streams of a kept tree carry no class ids; storages do.
    EXPECT_EQ(NoStreamClsids(ListFile(dst)), NoStreamClsids(source));
}

TEST_P(OcMacrosDocument, CopiedEntriesAndSummaryStreamsMatchTheSource) {
    std::string dst = TempPath("doc_copied.cfb");
    {
        File in(GetParam(), false);
        File out(dst, true);
        StubReader reader(&in.root);
        StubWriter writer(&out.root);
        const char16_t* skip[] = {u"\x05SummaryInformation", u"\x05" u"DocumentSummaryInformation", nullptr};
        writer.CopyStorageEntries(skip, reader);
        writer.CopySummaryStreams(&out.root, &in.root);
    }
    EXPECT_EQ(NoStreamClsids(ListFile(dst)), NoStreamClsids(ListFile(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OcMacrosDocument, ::testing::ValuesIn(kDocuments), [](const auto& info) {
    std::string n = info.param;
    n = n.substr(n.rfind('/') + 1);
    for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

// olefile reads the documents we write back as it reads the originals.
bool PeerAvailable() {
    static int available = -1;
    if (available < 0) available = std::system("/usr/bin/python3 -c 'import olefile' >/dev/null 2>&1") == 0;
    return available == 1;
}

std::set<std::string> PeerListing(const std::string& path) {
    std::string cmd = std::string("/usr/bin/python3 '") + LUMORA_SOURCE_DIR + "/tests/base/cfb/olefile_listing.py' '" +
                      path + "' strict";
    std::set<std::string> lines;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return lines;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << path << ": olefile reported a defect";
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(start, end - start);
        // The root line is the writer's own business.
        if (line.compare(0, 2, "R\t") != 0) lines.insert(line);
        start = end + 1;
    }
    return lines;
}

TEST(OcMacrosPeer, DocumentsWrittenBackReadTheSameInOlefile) {
    if (!PeerAvailable()) GTEST_SKIP() << "python3 with olefile not installed";
    for (const char* doc : kDocuments) {
        std::string kept = TempPath("peer_kept.cfb");
        std::string copied = TempPath("peer_copied.cfb");
        OcStorage* tree = nullptr;
        {
            File in(doc, false);
            OcReadMacroStorage(&tree, &in.root);
            File out(copied, true);
            StubReader reader(&in.root);
            StubWriter writer(&out.root);
            writer.CopyStorageEntries(nullptr, reader);
        }
        std::unique_ptr<OcStorage> owned(tree);
        {
            File out(kept, true);
            OcWriteMacroStorage(tree, &out.root);
        }
        std::set<std::string> source = PeerListing(doc);
        ASSERT_FALSE(source.empty()) << doc;
        EXPECT_EQ(PeerListing(kept), source) << doc;
        EXPECT_EQ(PeerListing(copied), source) << doc;
    }
}

}  // namespace
