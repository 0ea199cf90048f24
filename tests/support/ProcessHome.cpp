// Every test process gets an application home of its own, removed when the
// process ends, so tests that run side by side never share temporary files.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "platform/foundation/Paths.h"

namespace {

class ProcessHome : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumora-home-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            m_home = pattern;
            platform::foundation::Paths::setRoot(m_home);
        }
    }
    void TearDown() override {
        std::error_code ec;
        if (!m_home.empty()) std::filesystem::remove_all(m_home, ec);
    }

private:
    std::string m_home;
};

[[maybe_unused]] ::testing::Environment* const g_processHome = ::testing::AddGlobalTestEnvironment(new ProcessHome);

}  // namespace
