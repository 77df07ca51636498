// The main of every test program: each test runs with PLV_ROOT pointing at a fresh, empty
// folder and with the platform's process state reset, and the folder is removed afterwards.

#include "platform/reset.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class CFreshRootListener : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "plvtest.XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        m_root = tmpl;
        ::setenv("PLV_ROOT", m_root.c_str(), 1);
        PlvResetProcessState();
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        PlvResetProcessState();
        std::error_code ec;
        if (!std::getenv("PLV_KEEP_TEST_ROOT")) std::filesystem::remove_all(m_root, ec);
        ::unsetenv("PLV_ROOT");
    }

private:
    std::string m_root;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CFreshRootListener);
    return RUN_ALL_TESTS();
}
