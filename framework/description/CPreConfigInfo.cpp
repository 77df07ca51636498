#include "framework/description/CPreConfigInfo.h"

#include "framework/foundation/CDriverInfo.h"

#include "platform/fileapi.h"
#include "platform/handles.h"
#include "platform/reset.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Zqpf {

namespace {

constexpr DWORD kPathChars = 1024;

std::mutex g_sourceLock;
CPreConfigInfo::CConstraintTextSource g_source;

void ResetSource()
{
    std::lock_guard lock(g_sourceLock);
    g_source = nullptr;
}

const bool kRegistered = (PlvAddResetHook(&ResetSource), true);

// Writes all of `text` to the existing file `path`.
bool WriteWhole(const std::u16string& path, const std::string& text)
{
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < text.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 20));
        DWORD written = 0;
        ok = WriteFile(file, text.data() + done, chunk, &written, nullptr) && written == chunk;
        done += written;
    }
    return CloseHandle(file) && ok;
}

} // namespace

CPreConfigInfo::CPreConfigInfo(HANDLE printer, LPCWSTR configPath) : m_printer(printer)
{
    if (configPath && *configPath)
        m_configPath = configPath;
    else
        m_configPath = GetDependentFileByExt(printer, u".cfg");
}

CPreConfigInfo::~CPreConfigInfo() = default;

void CPreConfigInfo::SetConstraintTextSourceForTest(CConstraintTextSource source)
{
    std::lock_guard lock(g_sourceLock);
    g_source = std::move(source);
}

namespace {

bool Lookup(const std::map<std::string, std::string>& map, const std::string& feature, std::string& option)
{
    const auto found = map.find(feature);
    if (found == map.end()) return false;
    option = found->second;
    return true;
}

} // namespace

bool CPreConfigInfo::GetEnforcedOption(const std::string& feature, std::string& option) const
{
    return Lookup(m_enforced, feature, option);
}

bool CPreConfigInfo::GetDefaultOption(const std::string& feature, std::string& option) const
{
    return Lookup(m_defaults, feature, option);
}

bool CPreConfigInfo::IsDisplayShown(const std::string& feature) const
{
    const auto found = m_display.find(feature);
    return found != m_display.end() && found->second == "SHOW";
}

std::string CPreConfigInfo::BuildConstraintText() const
{
    return {};
}

bool CPreConfigInfo::CreateConstraintFile(std::u16string& path)
{
    CConstraintTextSource source;
    {
        std::lock_guard lock(g_sourceLock);
        source = g_source;
    }
    const std::string text = source ? source(m_printer, m_configPath) : BuildConstraintText();
    if (text.empty()) return false;

    std::vector<WCHAR> folder(kPathChars);
    const DWORD length = GetTempPathW(kPathChars, folder.data());
    if (length == 0 || length >= kPathChars) return false;
    std::vector<WCHAR> name(kPathChars);
    if (GetTempFileNameW(folder.data(), u"DXD", 0, name.data()) == 0) return false;
    const std::u16string made(name.data());
    if (!WriteWhole(made, text)) {
        DeleteFileW(made.c_str());
        return false;
    }
    path = made;
    return true;
}

} // namespace Zqpf
