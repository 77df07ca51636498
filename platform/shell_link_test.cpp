/*
 * Tests links at two levels: through the COM object with a real file, and directly on the writer's
 * bytes. The first test saves with one object and loads with another, so the texts can only have
 * come through the file. The second damages a good link and expects the parser to refuse it.
 */
#include "platform/shell_link.h"

#include "platform/combase.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

namespace {

TEST(PlvShellLinkTest, ALinkSavesAndLoadsThroughTheShellsObject)
{
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\Links")));
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    IShellLinkW* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    link->SetPath(u"C:\\Program Files\\ZORV\\K7WB\\使用说明书.pdf");
    link->SetDescription(u"使用说明书");
    link->SetArguments(u"/page 2");
    ASSERT_EQ(file->Save(u"C:\\Links\\manual.lnk", TRUE), S_OK);
    file->Release();
    link->Release();

    IPersistFile* loader = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile,
                               reinterpret_cast<void**>(&loader)),
              S_OK);
    ASSERT_EQ(loader->Load(u"C:\\Links\\manual.lnk", STGM_READ), S_OK);
    IShellLinkW* read = nullptr;
    ASSERT_EQ(loader->QueryInterface(IID_IShellLinkW, reinterpret_cast<void**>(&read)), S_OK);
    WCHAR text[MAX_PATH];
    read->GetPath(text, MAX_PATH, nullptr, 0);
    EXPECT_EQ(std::u16string(text), u"C:\\Program Files\\ZORV\\K7WB\\使用说明书.pdf");
    read->GetDescription(text, MAX_PATH);
    EXPECT_EQ(std::u16string(text), u"使用说明书");
    read->GetArguments(text, 4);
    EXPECT_EQ(std::u16string(text), u"/pa") << "cut to the buffer";
    EXPECT_EQ(loader->Load(u"C:\\Links\\missing.lnk", STGM_READ), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    // Both references go before CoUninitialize, since COM objects should not be used after it.
    read->Release();
    loader->Release();
    CoUninitialize();
}

TEST(PlvShellLinkTest, ATruncatedOrForeignFileIsRefused)
{
    const std::string good = PlvWriteShellLink({u"C:\\a\\b.exe", u"desc", u"x"});
    PlvShellLinkData link;
    ASSERT_TRUE(PlvParseShellLink(std::span(reinterpret_cast<const BYTE*>(good.data()), good.size()), &link));
    // The last four bytes are the closing empty block, which the parser does not read, so cutting
    // only there would still parse. This link has 183 bytes: the longest cut, 178, lacks the last
    // byte of the arguments and must fail.
    for (size_t cut = 0; cut + 4 < good.size(); ++cut) {
        PlvShellLinkData partial;
        EXPECT_FALSE(PlvParseShellLink(std::span(reinterpret_cast<const BYTE*>(good.data()), cut), &partial)) << cut;
    }
    std::string foreign = good;
    // Byte 4 is the first of the class id, right after the header size, so everything else stays
    // valid.
    foreign[4] ^= 1;
    EXPECT_FALSE(PlvParseShellLink(std::span(reinterpret_cast<const BYTE*>(foreign.data()), foreign.size()), &link));
}

} // namespace
