#pragma once
// Document settings files for the settings tests, made as the driver's creators make them: an
// empty file from GetTempFileNameW in the user's temporary folder with one of the driver's
// prefixes, recorded by its full path as a 16-byte REG_BINARY value under the driver's per-user
// key "TempFile".

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/settings/document_file.h"

#include "platform/fileapi.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace plvtest {

// The user's temporary folder, with its final backslash.
inline std::u16string TempFolder()
{
    std::array<WCHAR, MAX_PATH + 1> folder{};
    const DWORD length = GetTempPathW(DWORD(folder.size()), folder.data());
    EXPECT_GT(length, 0u);
    return std::u16string(folder.data(), length);
}

// Records `path` as a file of the driver's for `printer`.
inline void RecordDocumentFile(HANDLE printer, const std::u16string& path)
{
    const Zqpf::CCurrentUserRegAccess records(Zqpf::GetDriverRegistryPath(printer) + u"\\" +
                                              Zqpf::kDocumentFileRecordKey);
    const std::array<BYTE, 16> owner{};
    EXPECT_TRUE(records.SetBinary(path, owner.data(), DWORD(owner.size())));
}

// A new, empty, recorded file with `prefix` ("zq" or "ddm").
inline std::u16string CreateDocumentFile(HANDLE printer, const char16_t* prefix = u"zq")
{
    std::array<WCHAR, MAX_PATH + 1> name{};
    EXPECT_NE(GetTempFileNameW(TempFolder().c_str(), prefix, 0, name.data()), 0u);
    const std::u16string path(name.data());
    RecordDocumentFile(printer, path);
    return path;
}

} // namespace plvtest
