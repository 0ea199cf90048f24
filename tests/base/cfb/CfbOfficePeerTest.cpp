// Real Word and Excel files rewritten whole by our compound-file writer (every
// storage and stream read through the storage classes and written into a new
// file) still open in LibreOffice with the same text. Skipped without soffice.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "CfbTestSupport.h"
#include "base/cfb/SsrwOO.h"
#include "tests/support/OfficePeer.h"
#include "tests/support/TempFolder.h"

using namespace cfbtest;

namespace {

// Copies the stream's whole content into a new stream of the same name.
void CopyStream(SsrwOOStorage& from, SsrwOOStorage& to, SsrwOOStatInfo& stat) {
    std::unique_ptr<SsrwOOStorageStream> in(from.OpenStream(stat.GetNameUtf16()));
    std::vector<uint8_t> bytes(stat.GetSize());
    uint32_t got = uint32_t(bytes.size());
    if (got) in->Read(bytes.data(), got);
    ASSERT_EQ(got, bytes.size()) << stat.GetName();
    in->Close(false);
    std::unique_ptr<SsrwOOStorageStream> out(to.CreateStream(stat.GetNameUtf16()));
    uint32_t put = got;
    if (put) out->Write(bytes.data(), put);
    ASSERT_EQ(put, got) << stat.GetName();
    EXPECT_EQ(out->Close(false), 0) << stat.GetName();
}

// Writes every storage (with its class id) and stream of `source` into a new
// compound file at `target`; storages are walked with a stack of their own.
void RewriteWhole(const std::string& source, const std::string& target) {
    struct File {
        File(const std::string& path, const char* mode) : h(FileOps_fopen(path.c_str(), mode)) {}
        ~File() {
            if (h) FileOps_fclose(h);
        }
        void* h;
    } in(source, "rb"), out(target, "w+b");
    ASSERT_TRUE(in.h && out.h);
    {
        SsrwOORootStorage from;
        SsrwOORootStorage to;
        from.Open(in.h, SSRW_READ);
        to.Create(out.h);
        {
            std::unique_ptr<SsrwOOStatInfo> rootStat(from.GetStat());
            SsrwClsid clsid;
            rootStat->GetClassId(&clsid);
            to.SetClass(clsid);
        }
        // Opened storages close innermost first, after everything below them.
        std::vector<std::unique_ptr<SsrwOOStorage>> opened;
        std::vector<std::pair<SsrwOOStorage*, SsrwOOStorage*>> pending = {{&from, &to}};
        while (!pending.empty()) {
            auto [source_, target_] = pending.back();
            pending.pop_back();
            int32_t count = 0;
            std::unique_ptr<SsrwOOStatInfo[]> children(source_->Enumerate(count));
            for (int32_t i = 0; i < count; ++i) {
                SsrwOOStatInfo& child = children[i];
                if (child.IsStream()) {
                    CopyStream(*source_, *target_, child);
                    continue;
                }
                opened.emplace_back(source_->OpenStorage(child.GetNameUtf16()));
                SsrwOOStorage* read = opened.back().get();
                opened.emplace_back(target_->CreateStorage(child.GetNameUtf16()));
                SsrwOOStorage* written = opened.back().get();
                SsrwClsid clsid;
                child.GetClassId(&clsid);
                written->SetClass(clsid);
                pending.emplace_back(read, written);
            }
        }
        for (auto it = opened.rbegin(); it != opened.rend(); ++it) (*it)->Close(false);
        to.Close(false);
        from.Close(false);
    }
}

struct Case {
    const char* fixture;
    const char* format;
    friend void PrintTo(const Case& c, std::ostream* os) { *os << c.fixture; }
};

class CfbOfficePeer : public ::testing::TestWithParam<Case> {};

TEST_P(CfbOfficePeer, RewrittenFileConvertsLikeTheOriginal) {
    if (!officepeer::Available()) GTEST_SKIP() << "LibreOffice (soffice) not installed";
    InstallDefaultFileOps();
    const Case& c = GetParam();
    std::string original = std::string("fixtures/") + c.fixture;
    std::string name = c.fixture;
    TempFolder scratch;
    std::string rewritten = scratch / name.substr(name.rfind('/') + 1);
    ASSERT_NO_THROW(RewriteWhole(original, rewritten));
    if (HasFatalFailure()) return;

    Tree before, after;
    ASSERT_EQ(ReadTree(original, &before), 0);
    ASSERT_EQ(ReadTree(rewritten, &after), 0);
    EXPECT_EQ(after, before);

    auto expected = officepeer::Convert(original, c.format);
    ASSERT_TRUE(expected.produced) << expected.log;
    auto got = officepeer::Convert(rewritten, c.format);
    ASSERT_TRUE(got.produced) << got.log;
    EXPECT_GT(expected.text.size(), 100u);
    EXPECT_EQ(got.text, expected.text);
}

INSTANTIATE_TEST_SUITE_P(Documents, CfbOfficePeer,
                         ::testing::Values(Case{"word/word_kitchen_sink.doc", "txt"}, Case{"word/word_unicode.doc", "txt"},
                                           Case{"sheet/sheet_formulas.xls", "csv"},
                                           Case{"sheet/sheet_large.xls", "csv"}),
                         [](const auto& info) {
                             std::string n = info.param.fixture;
                             n = n.substr(n.rfind('/') + 1);
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

}  // namespace
