// Handles that outlive what they came from: storage and stream objects whose
// handles were freed by a parent storage or the file closing, streams put whole
// (empty ones, and ones whose write fails), and the reuse of directory entries.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "CfbTestSupport.h"
#include "base/cfb/SsrwInternal.h"
#include "base/cfb/SsrwOO.h"
#include "base/cfb/SsrwPropSetClasses.h"
#include "common/LM_FileOperations/LM_FaultFileOperations.h"
#include "common/LM_FileOperations/default/LMDefaultFileOperations.h"

using namespace cfbtest;

namespace {

int32_t CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CsException& e) {
        return e.code;
    }
    return 0;
}

// Every call that reaches the library must answer 6 on an object whose handle is gone.
void ExpectStreamGone(SsrwOOStorageStream& s) {
    uint8_t b[4] = {};
    uint32_t n = 4;
    EXPECT_EQ(CodeOf([&] { s.Write("abcd", n); }), SSRW_INVALID);
    EXPECT_EQ(CodeOf([&] { s.Read(b, n); }), SSRW_INVALID);
    EXPECT_EQ(CodeOf([&] { s.ReadUInt32(); }), SSRW_INVALID);
    EXPECT_EQ(CodeOf([&] { s.WriteUInt16(7); }), SSRW_INVALID);
    EXPECT_EQ(CodeOf([&] { s.Seek(0, 0); }), SSRW_INVALID);
    EXPECT_EQ(CodeOf([&] { s.Tell(); }), SSRW_INVALID);
    EXPECT_EQ(CodeOf([&] { delete s.GetStat(); }), SSRW_INVALID);
    EXPECT_EQ(CodeOf([&] { s.SetClassId(SsrwClsid()); }), SSRW_INVALID);
    EXPECT_EQ(s.Close(false), SSRW_INVALID);
}

void ExpectStorageGone(SsrwOOStorage& st) {
    int32_t count = 0;
    EXPECT_EQ(CodeOf([&] { delete st.OpenStream("x"); }), SSRW_INVALID);
    EXPECT_EQ(CodeOf([&] { delete st.CreateStorage(u"y"); }), SSRW_INVALID);
    EXPECT_EQ(CodeOf([&] { delete[] st.Enumerate(count); }), SSRW_INVALID);
    EXPECT_EQ(CodeOf([&] { st.Contains(u"x"); }), SSRW_INVALID);
    EXPECT_EQ(CodeOf([&] { st.SetClass(SsrwClsid()); }), SSRW_INVALID);
    EXPECT_EQ(CodeOf([&] { st.Close(false); }), SSRW_INVALID);
}

struct NewFile {
    std::string path;
    void* handle = nullptr;
    SsrwOORootStorage root;

    explicit NewFile(const char* name) : path(TempPath(name)) {
        handle = FileOps_fopen(path.c_str(), "w+b");
        root.Create(handle);
    }
    ~NewFile() {
        root.Close(true);
        if (handle) FileOps_fclose(handle);
    }
    void Close() {
        root.Close(false);
        FileOps_fclose(handle);
        handle = nullptr;
    }
};

TEST(CfbHandleLifetime, ObjectsBelowAClosedStorageAreInertAndTheirDataKept) {
    NewFile f("lifetime_storage.cfb");
    std::unique_ptr<SsrwOOStorage> sub(f.root.CreateStorage("Sub"));
    std::unique_ptr<SsrwOOStorage> inner(sub->CreateStorage("Inner"));
    std::unique_ptr<SsrwOOStorageStream> s(sub->CreateStream("S"));
    std::unique_ptr<SsrwOOStorageStream> deep(inner->CreateStream("Deep"));
    uint32_t n = 6;
    s->Write("abcdef", n);
    n = 3;
    deep->Write("xyz", n);

    sub->Close(false);
    ExpectStreamGone(*s);
    ExpectStreamGone(*deep);
    ExpectStorageGone(*inner);
    // Deleting them afterwards touches nothing.
    s.reset();
    deep.reset();
    inner.reset();
    sub.reset();
    f.Close();

    Tree back;
    ASSERT_EQ(ReadTree(f.path, &back), 0);
    EXPECT_EQ(back["Sub/S"], std::vector<uint8_t>({'a', 'b', 'c', 'd', 'e', 'f'}));
    EXPECT_EQ(back["Sub/Inner/Deep"], std::vector<uint8_t>({'x', 'y', 'z'}));
}

TEST(CfbHandleLifetime, ObjectsOutlivingTheirFileThrowInvalidHandle) {
    Tree tree;
    tree["Top"] = Pattern(5000, 1);
    tree["Dir/small"] = Pattern(100, 2);
    std::string path = TempPath("lifetime_file.cfb");
    ASSERT_EQ(WriteTree(path, tree), 0);

    void* h = FileOps_fopen(path.c_str(), "rb");
    ASSERT_NE(h, nullptr);
    auto root = std::make_unique<SsrwOORootStorage>();
    root->Open(h, SSRW_READ);
    std::unique_ptr<SsrwOOStorage> dir(root->OpenStorage("Dir"));
    std::unique_ptr<SsrwOOStorageStream> small(dir->OpenStream("small"));
    std::unique_ptr<SsrwOOStorageStream> top(root->OpenStream("Top"));
    EXPECT_EQ(top->ReadUInt8(), tree["Top"][0]);

    root.reset();  // closes the file and every handle below it
    ExpectStorageGone(*dir);
    ExpectStreamGone(*small);
    ExpectStreamGone(*top);
    small.reset();
    top.reset();
    dir.reset();
    FileOps_fclose(h);
}

TEST(CfbHandleLifetime, OwnCloseLeavesTheObjectQuiet) {
    NewFile f("lifetime_own.cfb");
    std::unique_ptr<SsrwOOStorage> sub(f.root.CreateStorage("Sub"));
    std::unique_ptr<SsrwOOStorageStream> s(sub->CreateStream("S"));
    // Closed by the object itself: inert, with the operations that need no handle quiet.
    EXPECT_EQ(s->Close(false), 0);
    EXPECT_EQ(s->Close(false), 0);
    EXPECT_NO_THROW(s->SetClassId(SsrwClsid()));
    EXPECT_EQ(CodeOf([&] { s->Tell(); }), SSRW_INVALID);
    sub->Close(false);
    EXPECT_NO_THROW(sub->Close(false));
    EXPECT_NO_THROW(sub->SetClass(SsrwClsid()));
    f.Close();
}

// A property set outliving its storage: written back with the storage, then inert.
TEST(CfbHandleLifetime, PropertySetsOutlivingTheirStorageThrowInvalidHandle) {
    NewFile f("lifetime_propset.cfb");
    std::unique_ptr<SsrwOOStorage> sub(f.root.CreateStorage("Sub"));
    std::unique_ptr<SsrwOOPropertySet> set(sub->OpenPropertySet(kSsrwSummaryInformation));
    std::unique_ptr<SsrwOOPropertySet> rootSet(f.root.OpenPropertySet(kSsrwSummaryInformation));
    SsrwOOPropValue value;
    value.Variant().type = SSRW_VT_I4;
    value.Variant().word0 = 77;
    set->SetValue(14, value);
    set->SetName(300, "name");
    EXPECT_GT(set->Count(), 0u);

    sub->Close(false);
    uint32_t id = 0;
    EXPECT_EQ(CodeOf([&] { set->GetValue(14, value); }), SSRW_INVALID);
    EXPECT_EQ(CodeOf([&] { set->SetValue(14, value); }), SSRW_INVALID);
    EXPECT_EQ(CodeOf([&] { set->SetName(301, "x"); }), SSRW_INVALID);
    EXPECT_EQ(CodeOf([&] { SsrwOOPropertySet::FreeBuffer(set->GetName(0, id)); }), SSRW_INVALID);
    EXPECT_EQ(set->Count(), 0u);
    EXPECT_FALSE(set->IdInUse(14));
    set.reset();

    // The root's set is cut loose by the file's close the same way.
    rootSet->SetValue(14, value);
    f.Close();
    EXPECT_EQ(CodeOf([&] { rootSet->GetValue(14, value); }), SSRW_INVALID);
    rootSet.reset();

    void* h = FileOps_fopen(f.path.c_str(), "rb");
    ASSERT_NE(h, nullptr);
    {
        SsrwOORootStorage root;
        root.Open(h, SSRW_READ);
        std::unique_ptr<SsrwOOStorage> back(root.OpenStorage("Sub"));
        std::unique_ptr<SsrwOOPropertySet> again(back->OpenPropertySet(kSsrwSummaryInformation));
        ASSERT_TRUE(again->GetValue(14, value));
        EXPECT_EQ(value.GetUInt32(), 77u);
        EXPECT_EQ(again->NameCount(), 1u);
        again.reset();
        back.reset();
        root.Close(false);
    }
    FileOps_fclose(h);
}

TEST(CfbPutStream, EmptyStreamNeedsNoBuffer) {
    NewFile f("put_empty.cfb");
    uint32_t n = 0;
    EXPECT_EQ(CodeOf([&] { f.root.PutStream(u"empty", nullptr, n); }), 0);
    EXPECT_EQ(n, 0u);
    n = 5;
    EXPECT_EQ(CodeOf([&] { f.root.PutStream(u"none", nullptr, n); }), SSRW_INVALID);
    f.Close();

    Tree back;
    ASSERT_EQ(ReadTree(f.path, &back), 0);
    ASSERT_EQ(back.count("empty"), 1u);
    EXPECT_TRUE(back["empty"].empty());
    EXPECT_EQ(back.count("none"), 0u);
}

TEST(CfbPutStream, AFailedWriteStillClosesTheStream) {
    InstallDefaultFileOps();
    std::string path = TempPath("put_fail.cfb");
    auto fault = std::make_shared<VRN::LM_FaultFileOperations>(std::make_shared<VRN::LMDefaultFileOperations>());
    VRN::LMInstallFileOperations(fault);
    void* h = FileOps_fopen(path.c_str(), "w+b");
    ASSERT_NE(h, nullptr);
    SsrwFile* file = nullptr;
    SsrwStorage* root = nullptr;
    ASSERT_EQ(SsrwCreateFile(h, SSRW_WRITE, 0, &file), 0);
    ASSERT_EQ(SsrwGetRootStorage(file, &root), 0);

    fault->FailAt(VRN::LM_FaultFileOperations::OpWrite, 1, true);
    const std::vector<uint8_t> data = Pattern(3 * 512 + 10, 9);
    uint32_t n = uint32_t(data.size());
    SsrwResult r = SsrwPutStream(root, L"big", data.data(), &n);
    EXPECT_TRUE(fault->Fired());
    fault->FailAt(0, 0);

    EXPECT_EQ(r, SSRW_IO);
    // Nothing of the put is left open in the storage.
    EXPECT_TRUE(root->children.empty());
    SsrwCloseFile(&file);
    FileOps_fclose(h);
    VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>());
}

// A new entry takes the lowest unused slot, also one given back by a failed create.
TEST(CfbDirectory, NewEntriesTakeTheLowestUnusedSlot) {
    Tree tree;
    for (const char* name : {"A", "B", "C", "D", "E"}) tree[name] = Pattern(10, name[0]);
    std::string path = TempPath("entries_reuse.cfb");
    ASSERT_EQ(WriteTree(path, tree), 0);

    void* h = FileOps_fopen(path.c_str(), "r+b");
    ASSERT_NE(h, nullptr);
    SsrwFile* file = nullptr;
    SsrwStorage* root = nullptr;
    ASSERT_EQ(SsrwOpenFile(h, SSRW_READWRITE, &file), 0);
    ASSERT_EQ(SsrwGetRootStorage(file, &root), 0);
    ASSERT_EQ(file->dir.size(), 8u);  // two directory sectors: entries 6 and 7 unused
    SsrwStream* s = nullptr;
    EXPECT_EQ(SsrwCreateStream(root, L"a", &s), SSRW_NOT_ALLOWED);  // names compare without case
    ASSERT_EQ(SsrwCreateStream(root, L"F", &s), 0);
    EXPECT_EQ(s->entry, 6u);
    ASSERT_EQ(SsrwCloseStream(&s), 0);
    ASSERT_EQ(SsrwCreateStream(root, L"G", &s), 0);
    EXPECT_EQ(s->entry, 7u);
    ASSERT_EQ(SsrwCloseStream(&s), 0);
    ASSERT_EQ(SsrwCreateStream(root, L"H", &s), 0);
    EXPECT_EQ(s->entry, 8u);
    ASSERT_EQ(SsrwCloseStream(&s), 0);
    ASSERT_EQ(SsrwCloseFile(&file), 0);
    FileOps_fclose(h);

    Tree back;
    ASSERT_EQ(ReadTree(path, &back), 0);
    EXPECT_EQ(back.size(), 8u);
}

}  // namespace
