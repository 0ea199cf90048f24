// Tests of property sets kept with a storage: single values through the property
// table, named user-defined values, write-back at close, and sets read from real documents.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CfbTestSupport.h"
#include "PropSetTestSupport.h"
#include "base/cfb/SsrwOO.h"
#include "base/cfb/SsrwPropSet.h"
#include "base/cfb/SsrwPropSetClasses.h"
#include "common/LM_FileOperations/LM_FileOperations.h"

using namespace cfbtest;
using namespace propsettest;

namespace {

// A compound file opened through the engine file operations; closing the file
// closes its root storage, which writes the property sets back.
struct OpenCfb {
    void* handle = nullptr;
    SsrwFile* file = nullptr;
    SsrwStorage* root = nullptr;

    SsrwResult Create(const std::string& path) {
        handle = FileOps_fopen(path.c_str(), "w+b");
        if (!handle) return SSRW_CANNOT_ACCESS;
        SsrwResult r = SsrwCreateFile(handle, SSRW_WRITE, 512, &file);
        if (r == SSRW_OK) r = SsrwGetRootStorage(file, &root);
        return r;
    }
    SsrwResult Open(const std::string& path, int mode) {
        handle = FileOps_fopen(path.c_str(), mode == SSRW_READ ? "rb" : "r+b");
        if (!handle) return SSRW_CANNOT_ACCESS;
        SsrwResult r = SsrwOpenFile(handle, mode, &file);
        if (r == SSRW_OK) r = SsrwGetRootStorage(file, &root);
        return r;
    }
    SsrwResult Close() {
        SsrwResult r = SSRW_OK;
        root = nullptr;
        if (file) r = SsrwCloseFile(&file);
        if (handle) FileOps_fclose(handle);
        handle = nullptr;
        return r;
    }
    ~OpenCfb() { Close(); }
};

std::string CopyOf(const std::string& fixture, const std::string& name) {
    std::string path = TempPath(name);
    EXPECT_TRUE(WriteBytes(path, FileBytes(fixture)));
    return path;
}

// The bytes of a stream of the root storage.
std::vector<uint8_t> StreamBytes(const std::string& path, const wchar_t* name) {
    OpenCfb f;
    std::vector<uint8_t> out;
    if (f.Open(path, SSRW_READ)) return out;
    SsrwStream* st = nullptr;
    if (SsrwOpenStream(f.root, name, &st)) return out;
    uint32_t n = 0;
    SsrwStreamRemaining(st, &n);
    out.resize(n);
    SsrwStreamRead(st, out.data(), &n);
    out.resize(n);
    SsrwCloseStream(&st);
    return out;
}

std::string GetString(SsrwFile* file, int set, uint32_t id, SsrwResult* r) {
    int kind = -1;
    void* bytes = nullptr;
    uint32_t size = 0;
    *r = SsrwGetPropertySized(file, set, id, &kind, &bytes, &size);
    std::string out;
    if (*r == SSRW_OK) {
        EXPECT_EQ(kind, SSRW_KIND_STRING);
        out.assign(static_cast<const char*>(bytes), size);
    }
    SsrwFreeBuffer(bytes);
    return out;
}

TEST(PropSetStorage, NewDocumentHoldsTheCodePageAndTheTitle) {
    std::string path = TempPath("propset_new.doc");
    {
        OpenCfb f;
        ASSERT_EQ(f.Create(path), 0);
        ASSERT_EQ(SsrwSetProperty(f.file, 1, 2, SSRW_KIND_STRING, "Quarterly"), 0);
        int32_t seconds = 1330956429;  // 2012-03-05 14:07:09 UTC
        ASSERT_EQ(SsrwSetProperty(f.file, 1, 12, SSRW_KIND_TIME, &seconds), 0);
        ASSERT_EQ(f.Close(), 0);
    }
    auto bytes = StreamBytes(path, L"\x0005SummaryInformation");
    SsrwPropSection s;
    ASSERT_EQ(SsrwParsePropertySection(bytes.data(), bytes.size(), kSsrwSummaryInformation, &s), 0);
    ASSERT_EQ(s.count, 3u);
    EXPECT_EQ(s.props[0].id, 1u);
    EXPECT_EQ(s.props[0].value.type, SSRW_VT_I2);
    EXPECT_EQ(s.props[0].value.word0, 1252u);
    EXPECT_EQ(s.props[1].id, 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s.props[1].value.bytes)), "Quarterly");
    const uint64_t ft = (uint64_t(s.props[2].value.word1) << 32) | s.props[2].value.word0;
    EXPECT_EQ(ft, 129754300290000000ull);

    OpenCfb f;
    ASSERT_EQ(f.Open(path, SSRW_READ), 0);
    SsrwResult r;
    EXPECT_EQ(GetString(f.file, 1, 2, &r), "Quarterly");
    EXPECT_EQ(r, 0);
    int kind = -1;
    void* value = nullptr;
    ASSERT_EQ(SsrwGetProperty(f.file, 1, 12, &kind, &value), 0);
    EXPECT_EQ(kind, SSRW_KIND_TIME);
    int32_t back;
    std::memcpy(&back, value, 4);
    EXPECT_EQ(back, 1330956429);
    SsrwFreeBuffer(value);
    EXPECT_EQ(SsrwGetProperty(f.file, 1, 3, &kind, &value), SSRW_PROP_ABSENT);
    EXPECT_EQ(SsrwGetProperty(f.file, 2, 2, &kind, &value), SSRW_PROP_ABSENT);  // no such stream in a read
}

TEST(PropSetStorage, TheTableFixesTypesAndArgumentsAreChecked) {
    std::string path = TempPath("propset_table.doc");
    OpenCfb f;
    ASSERT_EQ(f.Create(path), 0);
    int32_t n = 7;
    EXPECT_EQ(SsrwSetProperty(f.file, 1, 2, SSRW_KIND_I4, &n), SSRW_PROP_MISMATCH);
    EXPECT_EQ(SsrwSetProperty(f.file, 2, 11, SSRW_KIND_I2, &n), SSRW_PROP_MISMATCH);
    EXPECT_EQ(SsrwSetProperty(f.file, 1, 14, SSRW_KIND_I4, &n), 0);
    EXPECT_EQ(SsrwSetProperty(f.file, 1, 300, SSRW_KIND_I4, &n), 0);  // no row: any type
    EXPECT_EQ(SsrwSetProperty(f.file, 0, 2, SSRW_KIND_I4, &n), SSRW_INVALID);
    EXPECT_EQ(SsrwSetProperty(f.file, 1, 2, 7, &n), SSRW_INVALID);
    EXPECT_EQ(SsrwSetProperty(f.file, 1, 2, SSRW_KIND_STRING, nullptr), SSRW_INVALID);
    int kind;
    void* bytes;
    EXPECT_EQ(SsrwGetProperty(f.file, 4, 2, &kind, &bytes), SSRW_INVALID);

    SsrwPropSectionHandle* h = nullptr;
    ASSERT_EQ(SsrwOpenPropertySection(f.root, kSsrwSummaryInformation, &h), 0);
    SsrwPropVariant error;
    error.type = SSRW_VT_ERROR;
    EXPECT_EQ(SsrwPropSetValue(h, 301, &error), SSRW_PROP_TYPE);
    SsrwFormatId unknown = kSsrwSummaryInformation;
    unknown.data1 ^= 1;
    SsrwPropSectionHandle* other = nullptr;
    EXPECT_EQ(SsrwOpenPropertySection(f.root, unknown, &other), SSRW_PROP_TYPE);
    SsrwClosePropertySection(&h);
}

TEST(PropSetStorage, SectionsHoldFortyPropertiesAndFortyNames) {
    std::string path = TempPath("propset_full.doc");
    OpenCfb f;
    ASSERT_EQ(f.Create(path), 0);
    int32_t n = 1;
    for (uint32_t id = 100; id < 139; ++id) ASSERT_EQ(SsrwSetProperty(f.file, 2, id, SSRW_KIND_I4, &n), 0) << id;
    EXPECT_EQ(SsrwSetProperty(f.file, 2, 200, SSRW_KIND_I4, &n), SSRW_PROP_TYPE);
    EXPECT_EQ(SsrwSetProperty(f.file, 2, 100, SSRW_KIND_I4, &n), 0);  // an existing one still changes

    SsrwPropSectionHandle* h = nullptr;
    ASSERT_EQ(SsrwOpenPropertySection(f.root, kSsrwUserDefinedProperties, &h), 0);
    for (uint32_t id = 2; id < 42; ++id) ASSERT_EQ(SsrwPropSetName(h->section, id, "n"), 0);
    EXPECT_EQ(SsrwPropSetName(h->section, 50, "n"), SSRW_PROP_TYPE);
    EXPECT_EQ(SsrwPropSetName(h->section, 2, "renamed"), 0);
    uint32_t id;
    char* name = nullptr;
    ASSERT_EQ(SsrwPropGetName(h->section, 0, &id, &name), 0);
    EXPECT_STREQ(name, "renamed");
    SsrwFreeBuffer(name);
    EXPECT_EQ(SsrwPropGetName(h->section, 40, &id, &name), SSRW_PROP_ABSENT);
    SsrwClosePropertySection(&h);
}

TEST(PropSetStorage, NamedUserDefinedValuesTakeAnIdAboveEveryIdInUse) {
    std::string path = TempPath("propset_named.doc");
    {
        OpenCfb f;
        ASSERT_EQ(f.Create(path), 0);
        int32_t v = 3;
        ASSERT_EQ(SsrwSetProperty(f.file, 3, 2, SSRW_KIND_I4, &v), 0);
        ASSERT_EQ(SsrwSetProperty(f.file, 3, 5, SSRW_KIND_I4, &v), 0);
        const uint8_t link[] = {4, 0, 0, 0, 'h', 0, 'i', 0};
        ASSERT_EQ(SsrwSetProperty(f.file, 3, 4096, SSRW_KIND_BLOB, link), 0);
        EXPECT_EQ(SsrwSetProperty(f.file, 3, 4096, SSRW_KIND_I4, &v), SSRW_PROP_MISMATCH);

        SsrwPropSectionHandle* h = nullptr;
        ASSERT_EQ(SsrwOpenPropertySection(f.root, kSsrwUserDefinedProperties, &h), 0);
        EXPECT_EQ(h->section->props[0].id, 0u);  // the dictionary's slot comes first
        uint32_t id = 0;
        char* name = nullptr;
        ASSERT_EQ(SsrwPropGetName(h->section, 0, &id, &name), 0);
        EXPECT_EQ(id, 6u);
        EXPECT_STREQ(name, "_PID_LINKBASE");
        SsrwFreeBuffer(name);
        SsrwPropVariant got;
        EXPECT_EQ(SsrwPropGetValue(h->section, 4097, &got), SSRW_PROP_ABSENT);
        SsrwClosePropertySection(&h);
        ASSERT_EQ(f.Close(), 0);
    }
    OpenCfb f;
    ASSERT_EQ(f.Open(path, SSRW_READ), 0);
    int kind = -1;
    void* bytes = nullptr;
    ASSERT_EQ(SsrwGetProperty(f.file, 3, 4096, &kind, &bytes), 0);
    EXPECT_EQ(kind, SSRW_KIND_BLOB);
    const uint8_t expected[] = {4, 0, 0, 0, 'h', 0, 'i', 0};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof expected), 0);
    SsrwFreeBuffer(bytes);
    EXPECT_EQ(SsrwGetProperty(f.file, 3, 4097, &kind, &bytes), SSRW_PROP_ABSENT);
    ASSERT_EQ(SsrwGetProperty(f.file, 3, 6, &kind, &bytes), 0);
    SsrwFreeBuffer(bytes);
}

TEST(PropSetStorage, Utf16TitleSurvivesTheSingleValuePath) {
    std::string path = TempPath("propset_utf16.doc");
    const uint8_t title[] = {'O', 0, 0x01, 0x01, 'k', 0};  // "Ok" with U+0101 inside
    {
        OpenCfb f;
        ASSERT_EQ(f.Create(path), 0);
        int16_t cp = 1200;
        ASSERT_EQ(SsrwSetProperty(f.file, 1, 1, SSRW_KIND_I2, &cp), 0);
        ASSERT_EQ(SsrwSetPropertySized(f.file, 1, 2, SSRW_KIND_STRING, title, 6), 0);
        ASSERT_EQ(f.Close(), 0);
    }
    OpenCfb f;
    ASSERT_EQ(f.Open(path, SSRW_READ), 0);
    SsrwResult r;
    EXPECT_EQ(GetString(f.file, 1, 2, &r), std::string(reinterpret_cast<const char*>(title), 6));
    EXPECT_EQ(r, 0);
}

TEST(PropSetStorage, ValuesOfEveryKindComeBackAsTheyWereGiven) {
    std::string path = TempPath("propset_kinds.doc");
    const uint8_t cf[] = {8, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
    const uint16_t yes = 0xFFFF;
    const int16_t i2 = -535;
    {
        OpenCfb f;
        ASSERT_EQ(f.Create(path), 0);
        ASSERT_EQ(SsrwSetProperty(f.file, 1, 17, SSRW_KIND_CF, cf), 0);
        ASSERT_EQ(SsrwSetProperty(f.file, 2, 16, SSRW_KIND_BOOL, &yes), 0);
        ASSERT_EQ(SsrwSetProperty(f.file, 2, 1, SSRW_KIND_I2, &i2), 0);
        // A double can only be set through a section.
        SsrwPropSectionHandle* h = nullptr;
        ASSERT_EQ(SsrwOpenPropertySection(f.root, kSsrwDocumentSummaryInformation, &h), 0);
        SsrwPropVariant r8;
        r8.type = SSRW_VT_R8;
        r8.word1 = 0x40090000;  // 3.125
        ASSERT_EQ(SsrwPropSetValue(h, 40, &r8), 0);
        SsrwClosePropertySection(&h);
        ASSERT_EQ(f.Close(), 0);
    }
    OpenCfb f;
    ASSERT_EQ(f.Open(path, SSRW_READ), 0);
    const struct {
        int set;
        uint32_t id;
        int kind;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {1, 17, SSRW_KIND_CF, std::vector<uint8_t>(cf, cf + sizeof cf)},
        {2, 16, SSRW_KIND_BOOL, {0xFF, 0xFF}},
        {2, 1, SSRW_KIND_I2, {0xE9, 0xFD}},
        {2, 40, SSRW_KIND_R8, {0, 0, 0, 0, 0, 0, 0x09, 0x40}},
    };
    for (const auto& c : cases) {
        int kind = -1;
        void* bytes = nullptr;
        uint32_t size = 0;
        ASSERT_EQ(SsrwGetPropertySized(f.file, c.set, c.id, &kind, &bytes, &size), 0) << c.id;
        EXPECT_EQ(kind, c.kind) << c.id;
        ASSERT_EQ(size, c.bytes.size()) << c.id;
        EXPECT_EQ(std::memcmp(bytes, c.bytes.data(), size), 0) << c.id;
        SsrwFreeBuffer(bytes);
    }
}

TEST(PropSetStorage, EmptyAndErrorValuesReadAsAbsent) {
    std::string path = TempPath("propset_absent.doc");
    {
        OpenCfb f;
        ASSERT_EQ(f.Create(path), 0);
        SsrwStream* st = nullptr;
        ASSERT_EQ(SsrwCreateStream(f.root, L"\x0005SummaryInformation", &st), 0);
        auto bytes = OneSection(kSsrwSummaryInformation,
                                {{1, I2(1252)}, {2, Out().u32(SSRW_VT_EMPTY).b}, {3, Out().u32(SSRW_VT_ERROR).u32(5).b}});
        uint32_t n = uint32_t(bytes.size());
        ASSERT_EQ(SsrwStreamWrite(st, bytes.data(), &n), 0);
        ASSERT_EQ(f.Close(), 0);
    }
    OpenCfb f;
    ASSERT_EQ(f.Open(path, SSRW_READWRITE), 0);
    SsrwResult r;
    GetString(f.file, 1, 2, &r);
    EXPECT_EQ(r, SSRW_PROP_ABSENT);
    int kind;
    void* bytes;
    EXPECT_EQ(SsrwGetProperty(f.file, 1, 3, &kind, &bytes), SSRW_PROP_ABSENT);
    ASSERT_EQ(SsrwSetProperty(f.file, 1, 4, SSRW_KIND_STRING, "Me"), 0);
    ASSERT_EQ(f.Close(), 0);
    auto written = StreamBytes(TempPath("propset_absent.doc"), L"\x0005SummaryInformation");
    SsrwPropSection s;
    ASSERT_EQ(SsrwParsePropertySection(written.data(), written.size(), kSsrwSummaryInformation, &s), 0);
    ASSERT_EQ(s.count, 2u);  // the empty and the error value are gone
    EXPECT_EQ(s.props[1].id, 4u);
}

TEST(PropSetStorage, UntouchedUserDefinedSectionIsKeptThroughASave) {
    std::string path = CopyOf("fixtures/slides/slides_minimal.ppt", "propset_keep.ppt");
    auto before = StreamBytes(path, L"\x0005" L"DocumentSummaryInformation");
    SsrwPropSection userBefore;
    ASSERT_EQ(SsrwParsePropertySection(before.data(), before.size(), kSsrwUserDefinedProperties, &userBefore), 0);
    ASSERT_GT(userBefore.dictCount, 0u);
    {
        OpenCfb f;
        ASSERT_EQ(f.Open(path, SSRW_READWRITE), 0);
        ASSERT_EQ(SsrwSetProperty(f.file, 2, 15, SSRW_KIND_STRING, "Example Ltd"), 0);
        ASSERT_EQ(f.Close(), 0);
    }
    auto after = StreamBytes(path, L"\x0005" L"DocumentSummaryInformation");
    SsrwPropSection user, document;
    ASSERT_EQ(SsrwParsePropertySection(after.data(), after.size(), kSsrwUserDefinedProperties, &user), 0);
    ASSERT_EQ(SsrwParsePropertySection(after.data(), after.size(), kSsrwDocumentSummaryInformation, &document), 0);
    ASSERT_EQ(user.count, userBefore.count);
    ASSERT_EQ(user.dictCount, userBefore.dictCount);
    for (uint32_t k = 0; k < user.dictCount; ++k) EXPECT_STREQ(user.dict[k].name, userBefore.dict[k].name);
    for (uint32_t i = 0; i < user.count; ++i) {
        EXPECT_EQ(user.props[i].id, userBefore.props[i].id);
        EXPECT_EQ(user.props[i].value.type, userBefore.props[i].value.type);
        ASSERT_EQ(user.props[i].value.size, userBefore.props[i].value.size);
        if (user.props[i].value.size) {
            EXPECT_EQ(std::memcmp(user.props[i].value.bytes, userBefore.props[i].value.bytes, user.props[i].value.size),
                      0);
        }
    }
    bool company = false;
    for (uint32_t i = 0; i < document.count; ++i)
        if (document.props[i].id == 15)
            company = std::string(reinterpret_cast<char*>(document.props[i].value.bytes)) == "Example Ltd";
    EXPECT_TRUE(company);
}

TEST(PropSetStorage, ReadingInReadWriteModeLeavesTheStreamsAsTheyWere) {
    std::string path = CopyOf("fixtures/word/word_kitchen_sink.doc", "propset_readonly.doc");
    auto summary = StreamBytes(path, L"\x0005SummaryInformation");
    auto document = StreamBytes(path, L"\x0005" L"DocumentSummaryInformation");
    {
        OpenCfb f;
        ASSERT_EQ(f.Open(path, SSRW_READWRITE), 0);
        SsrwResult r;
        EXPECT_EQ(GetString(f.file, 1, 2, &r), "Kitchen sink");
        int kind;
        void* bytes = nullptr;
        EXPECT_EQ(SsrwGetProperty(f.file, 3, 4097, &kind, &bytes), SSRW_PROP_ABSENT);
        ASSERT_EQ(f.Close(), 0);
    }
    EXPECT_EQ(StreamBytes(path, L"\x0005SummaryInformation"), summary);
    EXPECT_EQ(StreamBytes(path, L"\x0005" L"DocumentSummaryInformation"), document);
}

TEST(PropSetStorage, DamagedSetGivesItsCodeAndNoFault) {
    std::string path = TempPath("propset_damaged.doc");
    {
        OpenCfb f;
        ASSERT_EQ(f.Create(path), 0);
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> props;
        for (uint32_t i = 0; i < 41; ++i) props.push_back({i + 2, Out().u32(SSRW_VT_I4).u32(i).b});
        auto many = OneSection(kSsrwSummaryInformation, props);
        auto huge = OneSection(kSsrwDocumentSummaryInformation, {{2, Lpstr({'x', 0})}});
        huge[70] = 0xFF;  // string length 0xFFFF0002 in a stream of a few dozen bytes
        huge[71] = 0xFF;
        for (auto [name, bytes] : {std::pair{L"\x0005SummaryInformation", many},
                                   std::pair{L"\x0005" L"DocumentSummaryInformation", huge}}) {
            SsrwStream* st = nullptr;
            ASSERT_EQ(SsrwCreateStream(f.root, name, &st), 0);
            uint32_t n = uint32_t(bytes.size());
            ASSERT_EQ(SsrwStreamWrite(st, bytes.data(), &n), 0);
        }
        ASSERT_EQ(f.Close(), 0);
    }
    OpenCfb f;
    ASSERT_EQ(f.Open(path, SSRW_READ), 0);
    int kind;
    void* bytes = nullptr;
    EXPECT_EQ(SsrwGetProperty(f.file, 1, 2, &kind, &bytes), SSRW_PROP_TYPE);
    EXPECT_EQ(SsrwGetProperty(f.file, 2, 2, &kind, &bytes), SSRW_PROP_ABSENT);
    EXPECT_EQ(bytes, nullptr);
}

}  // namespace

namespace {

// The wrapper members reach the same single values as the library functions.
TEST(PropSetStorage, RootStorageMembersSetGetAndFreeValues) {
    InstallDefaultFileOps();
    std::string path = TempPath("propset_members.doc");
    {
        void* h = FileOps_fopen(path.c_str(), "w+b");
        ASSERT_NE(h, nullptr);
        SsrwOORootStorage root;
        root.Create(h);
        root.SetProperty(1, 4, SSRW_KIND_STRING, "Ada");
        root.Close(false);
        FileOps_fclose(h);
    }
    void* h = FileOps_fopen(path.c_str(), "rb");
    ASSERT_NE(h, nullptr);
    SsrwOORootStorage root;
    root.Open(h, SSRW_READ);
    int kind = -1;
    void* value = nullptr;
    ASSERT_TRUE(root.GetProperty(1, 4, kind, value));
    EXPECT_EQ(kind, SSRW_KIND_STRING);
    EXPECT_STREQ(static_cast<const char*>(value), "Ada");
    SsrwOORootStorage::FreePropertyValue(value);
    EXPECT_EQ(value, nullptr);
    EXPECT_FALSE(root.GetProperty(1, 5, kind, value));  // absent: nothing handed out
    EXPECT_EQ(value, nullptr);
    std::unique_ptr<SsrwOOPropertySet> set(root.OpenPropertySet(kSsrwSummaryInformation));
    EXPECT_NE(set, nullptr);
    set.reset();
    root.Close(false);
    FileOps_fclose(h);
}

}  // namespace
