// Fault loops over the engine file functions while document properties are
// written and read: every failing read, write or seek ends in a CsException or
// in a whole result, never in a crash, a leak or a half-written set read as good.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "base/cfb/SsrwOO.h"
#include "base/core/CsException.h"
#include "base/oc/OcSummary.h"
#include "common/LM_FileOperations/LM_FaultFileOperations.h"
#include "common/LM_FileOperations/default/LMDefaultFileOperations.h"

namespace {

using Fault = VRN::LM_FaultFileOperations;

class FaultScope {
public:
    FaultScope() {
        fault = std::make_shared<Fault>(std::make_shared<VRN::LMDefaultFileOperations>());
        VRN::LMInstallFileOperations(fault);
    }
    ~FaultScope() { VRN::LMInstallFileOperations(std::make_shared<VRN::LMDefaultFileOperations>()); }
    std::shared_ptr<Fault> fault;
};

std::string Title(const OcSummary& s) { return std::string(reinterpret_cast<const char*>(s.title.data), s.title.length); }

// Writes a summary and one user-defined property; the code of the failure, 0 when none.
int32_t Save(const std::string& path) {
    void* h = FileOps_fopen(path.c_str(), "w+b");
    if (!h) return -1;
    int32_t code = 0;
    try {
        SsrwOORootStorage root;
        root.Create(h);
        OcSummary s;
        s.title.codePage = 1252;
        s.title.Assign("Budget", 6);
        s.title.length = 6;
        s.created = ChFileTime{0x12345678, 0x01D2A3B4};
        OcCustomPropertyList custom;
        auto* p = new OcCustomProperty;
        p->name = new char[4];
        std::strcpy(p->name, "Due");
        p->value.SetInt16(9);
        custom.properties.Append(p);
        OcWriteSummary(root, s);
        OcWriteCustomProperties(root, custom);
        root.Close(false);
    } catch (const CsException& e) {
        code = e.code;
    }
    FileOps_fclose(h);
    return code;
}

int32_t Load(const std::string& path, OcSummary& s, OcCustomPropertyList& custom) {
    void* h = FileOps_fopen(path.c_str(), "rb");
    if (!h) return -1;
    int32_t code = 0;
    try {
        SsrwOORootStorage root;
        root.Open(h, SSRW_READ);
        OcReadSummary(root, nullptr, s);
        OcReadCustomProperties(root, nullptr, custom);
        root.Close(false);
    } catch (const CsException& e) {
        code = e.code;
    }
    FileOps_fclose(h);
    return code;
}

const uint32_t kMasks[] = {Fault::OpRead, Fault::OpWrite, Fault::OpSeek};

TEST(OcSummaryFaults, EveryFailingCallOfASaveIsReported) {
    if (!VRN::LMInstalledFileOperations()) LMInitializerFileOperation{};
    const std::string path = FileOps_PathToUtf8(FileOps_TemporaryFileNamed(lmstring("lumora_oc_fault_save.doc")));
    FaultScope scope;
    for (uint32_t mask : kMasks) {
        uint64_t n = 1;
        for (; n < 5000; ++n) {
            scope.fault->FailAt(mask, n);
            int32_t code = Save(path);
            const bool fired = scope.fault->Fired();
            scope.fault->FailAt(0, 0);
            if (!fired) {
                EXPECT_EQ(code, 0);
                break;
            }
            if (code != 0) continue;
            // Recovered: what was written reads back whole.
            OcSummary s;
            OcCustomPropertyList custom;
            ASSERT_EQ(Load(path, s, custom), 0) << "mask " << mask << " call " << n;
            EXPECT_EQ(Title(s), "Budget");
            ASSERT_EQ(custom.properties.GetCount(), 1u);
        }
        EXPECT_LT(n, 5000u);
        EXPECT_GT(n, 1u) << "mask " << mask;  // each kind of call was exercised
    }
}

TEST(OcSummaryFaults, EveryFailingCallOfALoadIsReported) {
    if (!VRN::LMInstalledFileOperations()) LMInitializerFileOperation{};
    const std::string path = "fixtures/sheet/sheet_numfmt.gnumeric.xls";
    FaultScope scope;
    for (uint32_t mask : kMasks) {
        uint64_t n = 1;
        for (; n < 5000; ++n) {
            scope.fault->FailAt(mask, n);
            OcSummary s;
            OcCustomPropertyList custom;
            int32_t code = Load(path, s, custom);
            const bool fired = scope.fault->Fired();
            scope.fault->FailAt(0, 0);
            if (!fired) {
                EXPECT_EQ(code, 0);
                EXPECT_EQ(custom.properties.GetCount(), 2u);
                break;
            }
            if (code == 0) {
                EXPECT_EQ(custom.properties.GetCount(), 2u) << "mask " << mask << " call " << n;
            }
        }
        EXPECT_LT(n, 5000u);
        if (mask != Fault::OpWrite) {
            EXPECT_GT(n, 1u) << "mask " << mask;
        }
    }
}

}  // namespace
