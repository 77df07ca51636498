#include "render/shell/job/pages/directory_path.h"

#include "render/engine/probes/resource_module.h"

#include "render/testhelpers/job_runner.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include "platform/message_box.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Named: the tests are compiled together, and other files keep helpers of these names.
namespace plvdirectorypathtest {
namespace {

bool IsFolder(std::u16string_view path)
{
    return std::filesystem::is_directory(PlvMapPath(path));
}

class XLDirectoryPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sample.Build());
        // The renderer's string library, loaded with a context of the sample model.
        m_dc = std::make_unique<plvrendertest::CDeviceContext>(&m_sample.Manager(), m_sample.Printer());
        ASSERT_NE(m_dc->Context(), nullptr);
        m_module = XLGetResourceModule();
        ASSERT_NE(m_module, nullptr);
        for (const char16_t* top : {u"C:\\mkdirs", u"\\\\server\\share\\mkdirs"})
            std::filesystem::remove_all(PlvMapPath(top));
        std::filesystem::create_directories(PlvMapPath(u"\\\\server\\share"));
        PlvSetMessageBoxHook([this](const PlvMessageBoxRecord& box) {
            m_boxes.push_back(box);
            return PlvMessageBoxAnswer{m_answer};
        });
    }
    void TearDown() override { PlvSetMessageBoxHook({}); }

    plvtest::CSampleDdm m_sample;
    std::unique_ptr<plvrendertest::CDeviceContext> m_dc;
    HMODULE m_module = nullptr;
    std::vector<PlvMessageBoxRecord> m_boxes;
    int m_answer = IDOK;
};

// Every folder of a path is made from the top down, whatever separators it uses; the server and
// share of a network path, a drive and a root are not folders to make, a final separator names
// none, and folders that exist already are kept.
TEST_F(XLDirectoryPathTest, MakesEveryFolderOfThePath)
{
    struct Row
    {
        const char16_t* path;
        std::vector<const char16_t*> folders;
    } rows[] = {
        {u"\\\\server\\share\\mkdirs\\a\\b", {u"\\\\server\\share\\mkdirs", u"\\\\server\\share\\mkdirs\\a",
                                              u"\\\\server\\share\\mkdirs\\a\\b"}},
        {u"C:\\mkdirs\\x\\y\\", {u"C:\\mkdirs", u"C:\\mkdirs\\x", u"C:\\mkdirs\\x\\y"}},
        {u"C:\\mkdirs\\x\\y\\z", {u"C:\\mkdirs\\x\\y\\z"}}, // the folders above exist already
        {u"C:/mkdirs\u00A5yen//two", {u"C:\\mkdirs\\yen", u"C:\\mkdirs\\yen\\two"}},
        {u"\\mkdirs\\rooted", {u"C:\\mkdirs\\rooted"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(PlvMapPath(row.path)));
        EXPECT_EQ(XLCreateDirectoryPath(m_module, row.path), 0);
        for (const char16_t* folder : row.folders) EXPECT_TRUE(IsFolder(folder)) << PlvMapPath(folder);
    }
    EXPECT_TRUE(m_boxes.empty());
}

// A folder that cannot be made (a file has its name, a share that is not there) shows the
// warning box and stops the walk: nothing below it is tried. The user's OK answers -1; a box
// that could not be shown, -2.
TEST_F(XLDirectoryPathTest, AFolderThatCannotBeMadeWarns)
{
    ASSERT_EQ(XLCreateDirectoryPath(m_module, u"C:\\mkdirs\\"), 0);
    {
        std::FILE* file = std::fopen(PlvMapPath(u"C:\\mkdirs\\file").c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    struct Row
    {
        const char16_t* path;
        int answer;
        int result;
    } rows[] = {
        {u"C:\\mkdirs\\file\\below\\deeper", IDOK, -1},
        {u"\\\\server\\gone\\a\\b", IDOK, -1},
        {u"C:\\mkdirs\\file\\below", 0, -2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(PlvMapPath(row.path)));
        m_boxes.clear();
        m_answer = row.answer;
        EXPECT_EQ(XLCreateDirectoryPath(m_module, row.path), row.result);
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].caption, u"Form Folder");
        EXPECT_EQ(m_boxes[0].text, u"The folder for the form file cannot be made.");
        EXPECT_EQ(m_boxes[0].type, MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
    }
    EXPECT_FALSE(IsFolder(u"\\\\server\\gone\\a"));
}

} // namespace
} // namespace plvdirectorypathtest
