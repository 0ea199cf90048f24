// The shared document base over a scripted filter: opening with the protection
// check, the open and modify password checks, and the protection state saved
// and restored across launches.
#include <fstream>
#include <gtest/gtest.h>
#include <map>

#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "common/document/LMDocument.h"
#include "platform/foundation/Paths.h"
#include "tests/support/TempFolder.h"

namespace {

using VRN::LMDocument;

// A filter that needs the open password "open" when protected and takes the
// modify password "edit" when the file has one.
class ScriptedDocument : public LMDocument {
public:
    bool withFilter = true;
    bool protectedFile = false;
    bool modifyPassword = false;
    bool queryThrows = false;
    int queries = 0;
    std::optional<lmstring> filterPassword;

    void OpenFilter(const lmstring& path) override {
        if (path.find(u".none") != lmstring::npos) throw CsException(CsError::CannotOpen);
        m_filter = withFilter;
    }
    void ReleaseFilter() override { m_filter = false; }
    int QueryProtection(void**, bool* hasModify, bool*) override {
        ++queries;
        if (queryThrows) throw CsException(42);
        *hasModify = modifyPassword;
        return protectedFile && filterPassword != lmstring(u"open") ? 1 : 0;
    }
    bool HasFilter() const override { return m_filter; }
    void SetPassword(const std::optional<lmstring>& p) override { filterPassword = p; }
    bool CheckModifyPassword(const std::optional<lmstring>& p) override { return p == lmstring(u"edit"); }

private:
    bool m_filter = false;
};

class MapCoder : public VRN::LMStateCoder {
public:
    std::map<std::string, bool> bools;
    std::map<std::string, lmstring> strings;
    void EncodeBool(const std::string& k, bool v) override { bools[k] = v; }
    bool DecodeBool(const std::string& k) const override { return bools.count(k) && bools.at(k); }
    std::optional<lmstring> DecodeString(const std::string& k) const override {
        if (!strings.count(k)) return std::nullopt;
        return strings.at(k);
    }
};

class MapKeeper : public VRN::LMPasswordKeeper {
public:
    std::map<lmstring, lmstring> items;
    void Keep(const lmstring& d, const lmstring& p) override { items[d] = p; }
    std::optional<lmstring> Find(const lmstring& d) const override {
        if (!items.count(d)) return std::nullopt;
        return items.at(d);
    }
};

class LMDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::foundation::Paths::setRoot(m_dir.path());
        LMInitializerFileOperation();
        std::ofstream(m_dir / "book.xls") << "bytes";
        m_path = FileOps_PathFromUtf8((m_dir / "book.xls").c_str());
    }
    void TearDown() override { VRN::LMInstallFileOperations(nullptr); }
    TempFolder m_dir;
    lmstring m_path;
};

TEST_F(LMDocumentTest, OpenChecksProtectionOnceAndCloseReleasesEverything) {
    ScriptedDocument doc;
    ASSERT_TRUE(doc.Open(m_path));
    EXPECT_NE(doc.GetFileHandle(), nullptr);
    EXPECT_EQ(doc.queries, 1);
    EXPECT_FALSE(doc.IsPasswordRequired());
    EXPECT_EQ(doc.queries, 1);  // the first check is remembered
    EXPECT_TRUE(doc.Close());
    EXPECT_EQ(doc.GetFileHandle(), nullptr);
    EXPECT_FALSE(doc.HasFilter());
    EXPECT_TRUE(doc.Close());  // without a file: still true
}

TEST_F(LMDocumentTest, MissingFileAndMissingFilter) {
    ScriptedDocument doc;
    EXPECT_FALSE(doc.Open(FileOps_PathFromUtf8((m_dir / "absent.xls").c_str())));
    EXPECT_TRUE(doc.HasFilter());
    ScriptedDocument none;
    try {
        none.Open(FileOps_PathFromUtf8((m_dir / "x.none").c_str()));
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, CsError::CannotOpen);
    }
}

TEST_F(LMDocumentTest, FailingProtectionQueryClosesTheFileWith1007) {
    ScriptedDocument doc;
    doc.queryThrows = true;
    try {
        doc.Open(m_path);
        FAIL();
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, CsError::CannotOpen);
    }
    EXPECT_EQ(doc.GetFileHandle(), nullptr);
}

TEST_F(LMDocumentTest, WithoutFilterTheFirstCheckRecordsNotProtected) {
    ScriptedDocument doc;
    doc.withFilter = false;
    doc.protectedFile = true;
    ASSERT_TRUE(doc.Open(m_path));
    EXPECT_TRUE(doc.CheckProtection());
    EXPECT_FALSE(doc.IsProtected());
    EXPECT_EQ(doc.queries, 0);
}

TEST_F(LMDocumentTest, OpenPasswordIsTriedThroughTheFilter) {
    ScriptedDocument doc;
    doc.protectedFile = true;
    ASSERT_TRUE(doc.Open(m_path));
    EXPECT_TRUE(doc.IsPasswordRequired());
    EXPECT_FALSE(doc.ValidateOpenPassword(lmstring(u"wrong")));
    EXPECT_EQ(doc.GetPassword(), lmstring(u"wrong"));  // the tried password is kept
    EXPECT_FALSE(doc.ValidateOpenPassword(std::nullopt));
    EXPECT_TRUE(doc.ValidateOpenPassword(lmstring(u"open")));
    EXPECT_TRUE(doc.IsPasswordRequired());  // the first check's answer stays
}

TEST_F(LMDocumentTest, ModifyPassword) {
    ScriptedDocument plain;
    ASSERT_TRUE(plain.Open(m_path));
    plain.SetReadOnly(true);
    EXPECT_TRUE(plain.ValidateModifyPassword(lmstring(u"anything")));
    EXPECT_TRUE(plain.IsReadOnly());  // left as it was

    ScriptedDocument reserved;
    reserved.modifyPassword = true;
    ASSERT_TRUE(reserved.Open(m_path));
    EXPECT_FALSE(reserved.ValidateModifyPassword(lmstring(u"bad")));
    EXPECT_TRUE(reserved.IsReadOnly());
    EXPECT_FALSE(reserved.GetModifyPassword());
    EXPECT_TRUE(reserved.ValidateModifyPassword(lmstring(u"edit")));
    EXPECT_FALSE(reserved.IsReadOnly());
    EXPECT_EQ(reserved.GetModifyPassword(), lmstring(u"edit"));
}

TEST_F(LMDocumentTest, ProtectionStateSurvivesASaveAndRestore) {
    MapKeeper keeper;
    MapCoder coder;
    {
        ScriptedDocument doc;
        doc.protectedFile = true;
        doc.SetPasswordKeeper(&keeper);
        ASSERT_TRUE(doc.Open(m_path));
        ASSERT_TRUE(doc.ValidateOpenPassword(lmstring(u"open")));
        doc.SaveState(coder);
    }
    EXPECT_TRUE(coder.bools["Document_IsProtected"]);
    EXPECT_TRUE(coder.strings.empty());  // the password goes to the keeper only
    ASSERT_EQ(keeper.items.size(), 1u);

    ScriptedDocument doc;
    doc.protectedFile = true;
    doc.SetPasswordKeeper(&keeper);
    ASSERT_TRUE(doc.Open(m_path));
    doc.RestoreState(coder);
    EXPECT_EQ(doc.filterPassword, lmstring(u"open"));
    EXPECT_TRUE(doc.IsReadOnly());
    EXPECT_FALSE(doc.IsPasswordRequired());
    int before = doc.queries;
    // Nothing is required any more: the validator does not prompt, the filter is not asked.
    EXPECT_TRUE(doc.ValidateOpenPassword(lmstring(u"open")));
    EXPECT_EQ(doc.queries, before);
    MapCoder again;
    doc.SaveState(again);
    EXPECT_TRUE(again.bools["Document_IsProtected"]);
}

TEST_F(LMDocumentTest, UnprotectedStateRestoresNothing) {
    MapCoder coder;
    coder.bools["Document_IsProtected"] = false;
    ScriptedDocument doc;
    ASSERT_TRUE(doc.Open(m_path));
    doc.RestoreState(coder);
    EXPECT_FALSE(doc.IsReadOnly());
    EXPECT_FALSE(doc.filterPassword);
}

}  // namespace
