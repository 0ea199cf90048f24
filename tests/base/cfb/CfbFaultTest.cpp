// Fault loops over the engine file functions: every read, write or seek of a
// save and of a load fails in turn; each run ends with a result code (or with
// the right data when the library recovered), never a crash or a leak.
#include <gtest/gtest.h>

#include "CfbTestSupport.h"
#include "base/cfb/CfbListing.h"
#include "common/LM_FileOperations/LM_FaultFileOperations.h"
#include "common/LM_FileOperations/default/LMDefaultFileOperations.h"

using namespace cfbtest;

namespace {

Tree SampleTree() {
    Tree t;
    t["small"] = Pattern(300, 1);
    t["large"] = Pattern(9000, 2);
    t["Sub/inner"] = Pattern(5000, 3);
    t["Sub/tiny"] = Pattern(10, 4);
    t["Sub/"];
    return t;
}

class FaultScope {
public:
    FaultScope() {
        m_fault = std::make_shared<VRN::LM_FaultFileOperations>(std::make_shared<VRN::LMDefaultFileOperations>());
        VRN::LMInstallFileOperations(m_fault);
    }
    ~FaultScope() { VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>()); }
    VRN::LM_FaultFileOperations& operator*() { return *m_fault; }

private:
    std::shared_ptr<VRN::LM_FaultFileOperations> m_fault;
};

const uint32_t kMasks[] = {VRN::LM_FaultFileOperations::OpRead, VRN::LM_FaultFileOperations::OpWrite,
                           VRN::LM_FaultFileOperations::OpSeek};

TEST(CfbFaults, EveryFailingCallOfASaveIsReported) {
    InstallDefaultFileOps();
    const Tree tree = SampleTree();
    std::string path = TempPath("fault_save.cfb");
    FaultScope fault;
    for (uint32_t mask : kMasks) {
        uint64_t n = 1;
        for (; n < 5000; ++n) {
            (*fault).FailAt(mask, n);
            SsrwResult r = WriteTree(path, tree);
            bool fired = (*fault).Fired();
            (*fault).FailAt(0, 0);
            if (!fired) {
                EXPECT_EQ(r, 0);
                break;
            }
            if (r == 0) {
                // Recovered (a retried read): the file must still be whole.
                Tree back;
                ASSERT_EQ(ReadTree(path, &back), 0) << "mask " << mask << " call " << n;
                EXPECT_EQ(back, tree) << "mask " << mask << " call " << n;
            }
        }
        EXPECT_LT(n, 5000u);
        EXPECT_GT(n, 1u) << "mask " << mask;  // each kind of call was exercised
    }
}

TEST(CfbFaults, EveryFailingCallOfALoadIsReported) {
    InstallDefaultFileOps();
    const char* path = "fixtures/word/word_images.doc";
    Tree expected;
    ASSERT_EQ(ReadTree(path, &expected), 0);
    FaultScope fault;
    for (uint32_t mask : kMasks) {
        uint64_t n = 1;
        for (; n < 5000; ++n) {
            (*fault).FailAt(mask, n);
            Tree back;
            SsrwResult r = ReadTree(path, &back);
            bool fired = (*fault).Fired();
            (*fault).FailAt(0, 0);
            if (!fired) {
                EXPECT_EQ(r, 0);
                break;
            }
            if (r == 0) EXPECT_EQ(back, expected) << "mask " << mask << " call " << n;
            else EXPECT_TRUE(r == SSRW_IO || r == SSRW_DAMAGED || r == SSRW_INVALID) << r;
        }
        EXPECT_LT(n, 5000u);
        // A load never writes; it reads and seeks.
        if (mask == VRN::LM_FaultFileOperations::OpWrite)
            EXPECT_EQ(n, 1u);
        else
            EXPECT_GT(n, 10u) << "mask " << mask;
    }
}

TEST(CfbProtection, EncryptedDocumentsAreRecognised) {
    InstallDefaultFileOps();
    struct Case {
        const char* file;
        bool isProtected;
    } cases[] = {
        {"fixtures/encrypted/enc_word_tables.doc", true},     {"fixtures/encrypted/enc_xor_word_tables.doc", true},
        {"fixtures/encrypted/enc_sheet_formulas.xls", true},  {"fixtures/encrypted/enc_xor_sheet_numfmt.xls", true},
        {"fixtures/encrypted/enc_word_tables.docx", true},    {"fixtures/word/word_styles.doc", false},
        {"fixtures/sheet/sheet_formulas.xls", false},         {"fixtures/slides/slides_minimal.ppt", false},
    };
    for (const Case& c : cases) {
        std::vector<CfbEntryInfo> entries;
        bool isProtected = !c.isProtected;
        EXPECT_EQ(CfbDescribeFile(c.file, &entries, &isProtected), 0) << c.file;
        EXPECT_EQ(isProtected, c.isProtected) << c.file;
        EXPECT_GE(entries.size(), 2u) << c.file;
    }
    std::vector<CfbEntryInfo> entries;
    bool isProtected = false;
    EXPECT_EQ(CfbDescribeFile("fixtures/malformed/bad_cfb_magic.doc", &entries, &isProtected), SSRW_NOT_CFB);
}

}  // namespace
