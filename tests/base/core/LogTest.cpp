// Engine log entries: when they are written, their tags and their layout.
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>

#include "base/core/ChLog.h"
#include "base/core/CsException.h"
#include "common/LM_FileOperations/LM_FaultFileOperations.h"
#include "common/LM_FileOperations/LM_FileOperations.h"
#include "common/LM_FileOperations/default/LMDefaultFileOperations.h"
#include "platform/foundation/Paths.h"
#include "tests/support/TempFolder.h"

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::foundation::Paths::setRoot(m_dir.path());
        LMInitializerFileOperation();
        m_path = m_dir / "engine.log";
        ASSERT_TRUE(ChLogOpen(m_path.c_str()));
    }
    void TearDown() override {
        ChLogClose();
        VRN::LMInstallFileOperations(nullptr);
    }
    std::string Contents() {
        std::ifstream in(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    TempFolder m_dir;
    std::string m_path;
};

const char* const kStamp = R"(\d\d/\d\d/\d{4}-\d\d:\d\d:\d\d; )";

TEST(LogWithoutFile, WritesNothing) {
    ASSERT_EQ(ChLogFile, nullptr);
    auto counter = std::make_shared<VRN::LM_FaultFileOperations>(std::make_shared<VRN::LMDefaultFileOperations>());
    counter->FailAt(VRN::LM_FaultFileOperations::OpAll, UINT64_MAX);  // counts, never fails
    VRN::LMInstallFileOperations(counter);
    ChLogMessage("lost", 1, ChLogAssert, "f.cpp", 3);
    ChLogMessage("lost", 1, ChLogError, nullptr, 0);
    EXPECT_EQ(counter->Calls(), 0u);
    VRN::LMInstallFileOperations(nullptr);
}

TEST_F(LogTest, CategoryZeroWritesOnlyAssertions) {
    ChLogMessage("kept", 0, ChLogAssert, nullptr, 0);
    ChLogMessage("dropped error", 0, ChLogError, nullptr, 0);
    ChLogMessage("dropped warning", 0, ChLogWarning, nullptr, 0);
    ChLogMessage("dropped type 0", 1, 0, nullptr, 0);
    std::string s = Contents();
    EXPECT_TRUE(std::regex_match(s, std::regex(std::string(kStamp) + "ASSERT:  kept\n"))) << s;
}

TEST_F(LogTest, TagsFollowTheType) {
    struct Case {
        uint32_t type;
        const char* tag;
    } cases[] = {{ChLogError, "ERROR:   "}, {ChLogWarning, "WARNING: "}, {ChLogMessageType, "MESSAGE: "},
                 {3, "MESSAGE: "}};
    for (const auto& c : cases) ChLogMessage("m", ChLogCategoryWord, c.type, nullptr, 0);
    std::string want;
    for (const auto& c : cases) want += std::string(kStamp) + c.tag + "m\n";
    std::string s = Contents();
    EXPECT_TRUE(std::regex_match(s, std::regex(want))) << s;
}

TEST_F(LogTest, SourcePositionTakesALineOfItsOwn) {
    ChLogMessage("Spaces appearing where the list level should!", ChLogCategoryWord, ChLogWarning,
                 "src/WrdReader/WrdParser", 1234);
    ChLogMessage(nullptr, ChLogCategoryDrawing, ChLogError, nullptr, 0);
    std::string s = Contents();
    std::string want = std::string(kStamp) + R"(src/WrdReader/WrdParser\(1234\):\n)" +
                       "WARNING: Spaces appearing where the list level should!\n" + kStamp + "ERROR:   \n";
    EXPECT_TRUE(std::regex_match(s, std::regex(want))) << s;
}

TEST(LogTimeStamp, TruncatesToTheBuffer) {
    char full[22];
    ChLogTimeStamp(full, sizeof full);
    EXPECT_EQ(std::strlen(full), 21u);
    EXPECT_TRUE(std::regex_match(full, std::regex(kStamp)));
    char shortBuf[10];
    ChLogTimeStamp(shortBuf, sizeof shortBuf);
    EXPECT_EQ(std::string(shortBuf), std::string(full, 9));
    char untouched[2] = {'x', 'y'};
    ChLogTimeStamp(untouched, 0);
    EXPECT_EQ(untouched[0], 'x');
}

TEST(CsExceptionValue, CarriesOnlyItsCode) {
    static_assert(sizeof(CsException) == sizeof(int32_t));
    try {
        throw CsException(CsError::IndexOutOfRange);
    } catch (const CsException& e) {
        EXPECT_EQ(e.code, 1006);
    }
}

}  // namespace
