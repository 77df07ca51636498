#include "ui/controls/files/CCommFileDlg.h"

#include "ui/controls/display/display_support.h"

#include "framework/foundation/system_probes.h"
#include "framework/model/outside/CDefaultFolder.h"

#include "platform/com_ptr.h"
#include "platform/combase.h"
#include "platform/commdlg.h"
#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/module.h"
#include "platform/oleauto.h"
#include "platform/path_helpers.h"
#include "platform/shobjidl.h"
#include "platform/utf.h"

#include <algorithm>

namespace Zqpf {

namespace {

constexpr size_t kBuffer = 260;

bool IsFolder(const std::u16string& folder)
{
    if (folder.empty()) return false;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::u16string CurrentFolder()
{
    WCHAR folder[kBuffer] = {};
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(kBuffer), folder);
    return length > 0 && length < kBuffer ? std::u16string(folder, length) : std::u16string();
}

std::u16string FullPath(const std::u16string& path)
{
    WCHAR full[kBuffer] = {};
    const DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(kBuffer), full, nullptr);
    return length > 0 && length < kBuffer ? std::u16string(full, length) : std::u16string();
}

std::u16string DocumentsFolder()
{
    return CDefaultFolder(nullptr, 0).GetPersonalFolder();
}

bool IsSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

// Drive and directory of `path` into `folder`, its name and extension into `file`.
bool SplitChosenPath(const std::u16string& path, std::u16string& folder, std::u16string& file)
{
    WCHAR drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {}, name[_MAX_FNAME] = {}, ext[_MAX_EXT] = {};
    if (_wsplitpath_s(path.c_str(), drive, _MAX_DRIVE, dir, _MAX_DIR, name, _MAX_FNAME, ext, _MAX_EXT) != 0) return false;
    WCHAR joined[_MAX_PATH] = {};
    if (_wmakepath_s(joined, _MAX_PATH, drive, dir, nullptr, nullptr) != 0) return false;
    folder = joined;
    file = std::u16string(name) + ext;
    return true;
}

// The dialog's filters one after the other, each part ended by a NUL, in at most `size`
// characters (the last NUL of the list is the buffer's own).
void PackFilters(const CFileFilters& filters, WCHAR* out, size_t size)
{
    size_t at = 0;
    for (const auto& [description, pattern] : filters) {
        for (const std::u16string* part : {&description, &pattern}) {
            if (at + part->size() + 2 > size) return;
            std::copy(part->begin(), part->end(), out + at);
            at += part->size() + 1;
        }
    }
}

void CopyLimited(const std::u16string& text, WCHAR* out, size_t size)
{
    const size_t n = std::min(text.size(), size - 1);
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
    out[n] = 0;
}

using SHCreateItemFromParsingNameFn = HRESULT (*)(PCWSTR, IBindCtx*, REFIID, void**);

// The shell item of an existing folder, the shell's function found by name as the system offers it.
HRESULT FolderItem(const std::u16string& folder, IShellItem** item)
{
    CPlugInActivation activation;
    const HMODULE shell = LoadLibraryExW(u"Shell32.dll", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!shell) return E_FAIL;
    const auto create = reinterpret_cast<SHCreateItemFromParsingNameFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(shell, "SHCreateItemFromParsingName")));
    const HRESULT result = create ? create(folder.c_str(), nullptr, IID_IShellItem, reinterpret_cast<void**>(item)) : E_FAIL;
    FreeLibrary(shell);
    return result;
}

std::vector<COMDLG_FILTERSPEC> FilterSpecs(const CFileFilters& filters)
{
    std::vector<COMDLG_FILTERSPEC> specs;
    for (const auto& [description, pattern] : filters) specs.push_back({description.c_str(), pattern.c_str()});
    return specs;
}

// The chosen item's path split into folder and file.
bool TakeResult(IFileDialog* dialog, std::u16string& folder, std::u16string& file)
{
    CComPtr<IShellItem> item;
    if (FAILED(dialog->GetResult(item.Receive())) || !item) return false;
    LPWSTR path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return false;
    const std::u16string chosen = path;
    CoTaskMemFree(path);
    return SplitChosenPath(chosen, folder, file);
}

} // namespace

std::u16string ResolveDialogFolder(const std::u16string& folder)
{
    std::u16string combined = folder;
    if (folder.find(u':') == std::u16string::npos) {
        const std::u16string relative = folder == u"/" ? std::u16string(u"\\") : folder;
        WCHAR joined[MAX_PATH] = {};
        const std::u16string current = CurrentFolder();
        combined = PathCombineW(joined, current.c_str(), relative.c_str()) ? std::u16string(joined) : std::u16string();
    }
    // One "\" for every run of separators; a network path keeps the two that begin it.
    std::u16string collapsed;
    size_t from = 0;
    if (combined.size() > 2 && IsSeparator(combined[0]) && IsSeparator(combined[1]) && !IsSeparator(combined[2])) {
        collapsed = u"\\\\";
        from = 2;
    }
    for (size_t i = from; i < combined.size(); ++i) {
        if (!IsSeparator(combined[i])) {
            collapsed += combined[i];
        } else if (collapsed.empty() || collapsed.back() != u'\\' || collapsed.size() <= from) {
            collapsed += u'\\';
        }
    }
    return IsFolder(collapsed) ? collapsed : CurrentFolder();
}

bool CreateFolderBelowProfile(const std::u16string& folder)
{
    WCHAR profileText[kBuffer] = {};
    const DWORD length = GetEnvironmentVariableW(u"USERPROFILE", profileText, static_cast<DWORD>(kBuffer));
    if (length == 0 || length >= kBuffer) return false;
    std::u16string profile = FullPath(profileText);
    std::u16string target = FullPath(folder);
    while (!profile.empty() && profile.back() == u'\\') profile.pop_back();
    while (!target.empty() && target.back() == u'\\') target.pop_back();
    if (profile.empty() || target.size() <= profile.size() + 1 || target[profile.size()] != u'\\' ||
        !PlvEqualsNoCase(std::u16string_view(target).substr(0, profile.size()), profile))
        return false;
    // Each missing folder from the profile down, the whole path last.
    for (size_t at = profile.size() + 1; at <= target.size(); ++at) {
        if (at < target.size() && target[at] != u'\\') continue;
        const std::u16string prefix = target.substr(0, at);
        if (IsFolder(prefix)) continue;
        if (!CreateDirectoryW(prefix.c_str(), nullptr)) return false;
    }
    return IsFolder(target);
}

CCommOpenFileDlg::CCommOpenFileDlg(HWND owner, IDataMgr* data, bool createMissingFolders)
    : m_owner(owner), m_data(data), m_createMissingFolders(createMissingFolders)
{
}

CCommOpenFileDlg::~CCommOpenFileDlg() = default;

void CCommOpenFileDlg::SetTitle(const std::u16string& title)
{
    m_title = title;
}

void CCommOpenFileDlg::SetInitialFolder(const std::u16string& folder)
{
    m_folder = folder;
}

void CCommOpenFileDlg::SetFlags(DWORD flags)
{
    m_flags = flags;
}

void CCommOpenFileDlg::AddFilter(const std::u16string& description, const std::u16string& pattern)
{
    m_filters.emplace_back(description, pattern);
}

bool CCommOpenFileDlg::Show(std::u16string& folder, std::u16string& file)
{
    return IsVistaOrLater() ? ShowItemDialog(folder, file) : ShowClassic(folder, file);
}

bool CCommOpenFileDlg::EnsureFolder(std::u16string& folder)
{
    if (IsFolder(folder)) return true;
    if (!m_createMissingFolders) {
        folder = CurrentFolder();
        return false;
    }
    if (!CreateFolderBelowProfile(folder)) folder = DocumentsFolder();
    return false;
}

void CCommOpenFileDlg::FillOpenFileName(OPENFILENAMEW& record, std::vector<WCHAR>& buffers)
{
    buffers.assign(5 * kBuffer, 0);
    WCHAR* file = buffers.data();
    WCHAR* fileTitle = file + kBuffer;
    WCHAR* title = fileTitle + kBuffer;
    WCHAR* filters = title + kBuffer;
    WCHAR* folder = filters + kBuffer;
    CopyLimited(m_title, title, kBuffer);
    std::u16string initial = m_folder;
    EnsureFolder(initial);
    CopyLimited(initial, folder, kBuffer);
    PackFilters(m_filters, filters, kBuffer);
    record = OPENFILENAMEW{};
    record.lStructSize = sizeof(OPENFILENAMEW);
    record.hwndOwner = m_owner;
    record.lpstrFile = file;
    record.nMaxFile = static_cast<DWORD>(kBuffer);
    record.lpstrFileTitle = fileTitle;
    record.nMaxFileTitle = static_cast<DWORD>(kBuffer);
    record.lpstrTitle = title;
    record.lpstrInitialDir = folder;
    record.lpstrFilter = filters;
    record.nFilterIndex = 1;
    record.Flags = m_flags;
}

bool CCommOpenFileDlg::ShowClassic(std::u16string& folder, std::u16string& file)
{
    OPENFILENAMEW record{};
    std::vector<WCHAR> buffers;
    FillOpenFileName(record, buffers);
    BOOL chosen = FALSE;
    {
        CPlugInActivation activation;
        chosen = GetOpenFileNameW(&record);
    }
    if (!chosen) return false;
    std::u16string name;
    if (!SplitChosenPath(record.lpstrFile, folder, name)) return false;
    file = record.lpstrFileTitle;
    return true;
}

bool CCommOpenFileDlg::SetupItemDialog(IFileDialog* dialog)
{
    const std::vector<COMDLG_FILTERSPEC> specs = FilterSpecs(m_filters);
    if (!specs.empty() && FAILED(dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data()))) return false;
    std::u16string folder = m_folder;
    EnsureFolder(folder);
    folder = ResolveDialogFolder(folder);
    CComPtr<IShellItem> item;
    if (FAILED(FolderItem(folder, item.Receive())) && FAILED(FolderItem(CurrentFolder(), item.Receive()))) return false;
    return SUCCEEDED(dialog->SetFolder(item.Get())) && SUCCEEDED(dialog->SetTitle(m_title.c_str())) &&
           SUCCEEDED(dialog->SetOptions(m_flags));
}

bool CCommOpenFileDlg::ShowItemDialog(std::u16string& folder, std::u16string& file)
{
    CComPtr<IFileDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog, dialog.ReceiveVoid())) ||
        !dialog)
        return false;
    if (!SetupItemDialog(dialog.Get()) || FAILED(dialog->Show(m_owner))) return false;
    // The chosen folder stays in the out values: the application's current folder is its own.
    return TakeResult(dialog.Get(), folder, file);
}

CCommSaveFileDlg::CCommSaveFileDlg(HWND owner, IDataMgr* data) : m_owner(owner), m_data(data) {}

CCommSaveFileDlg::~CCommSaveFileDlg() = default;

void CCommSaveFileDlg::SetTitle(const std::u16string& title)
{
    m_title = title;
}

void CCommSaveFileDlg::SetFileName(const std::u16string& name)
{
    m_fileName = name;
}

void CCommSaveFileDlg::SetInitialFolder(const std::u16string& folder)
{
    m_folder = folder;
}

void CCommSaveFileDlg::SetFlags(DWORD flags)
{
    m_flags = flags;
}

void CCommSaveFileDlg::AddFilter(const std::u16string& description, const std::u16string& pattern)
{
    m_filters.emplace_back(description, pattern);
}

void CCommSaveFileDlg::SetDefaultExtension(const std::u16string& extension)
{
    m_extension = extension;
}

bool CCommSaveFileDlg::Show(std::u16string& folder, std::u16string& file)
{
    return IsVistaOrLater() ? ShowItemDialog(folder, file) : ShowClassic(folder, file);
}

bool CCommSaveFileDlg::EnsureFolder(std::u16string& folder)
{
    if (!IsFolder(folder) && !CreateFolderBelowProfile(folder)) folder = DocumentsFolder();
    return true;
}

bool CCommSaveFileDlg::ShowClassic(std::u16string& folder, std::u16string& file)
{
    std::vector<WCHAR> buffers(5 * kBuffer, 0);
    WCHAR* path = buffers.data();
    WCHAR* fileTitle = path + kBuffer;
    WCHAR* title = fileTitle + kBuffer;
    WCHAR* filters = title + kBuffer;
    WCHAR* initial = filters + kBuffer;
    CopyLimited(m_fileName, path, kBuffer);
    CopyLimited(m_title, title, kBuffer);
    std::u16string start = m_folder;
    EnsureFolder(start);
    CopyLimited(start, initial, kBuffer);
    PackFilters(m_filters, filters, kBuffer);
    OPENFILENAMEW record{};
    record.lStructSize = sizeof(OPENFILENAMEW);
    record.hwndOwner = m_owner;
    record.lpstrFile = path;
    record.nMaxFile = static_cast<DWORD>(kBuffer);
    record.lpstrFileTitle = fileTitle;
    record.nMaxFileTitle = static_cast<DWORD>(kBuffer);
    record.lpstrTitle = title;
    record.lpstrInitialDir = initial;
    record.lpstrFilter = filters;
    record.nFilterIndex = 1;
    record.Flags = m_flags;
    if (!m_extension.empty()) record.lpstrDefExt = m_extension.c_str();
    BOOL chosen = FALSE;
    {
        CPlugInActivation activation;
        chosen = GetSaveFileNameW(&record);
    }
    if (!chosen) {
        CommDlgExtendedError();
        return false;
    }
    std::u16string name;
    if (!SplitChosenPath(record.lpstrFile, folder, name)) return false;
    file = record.lpstrFileTitle;
    return true;
}

bool CCommSaveFileDlg::ShowItemDialog(std::u16string& folder, std::u16string& file)
{
    CComPtr<IFileDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSaveDialog,
                                dialog.ReceiveVoid())) ||
        !dialog)
        return false;
    const std::vector<COMDLG_FILTERSPEC> specs = FilterSpecs(m_filters);
    if (!specs.empty() && FAILED(dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data()))) return false;
    if (!m_extension.empty() && FAILED(dialog->SetDefaultExtension(m_extension.c_str()))) return false;
    std::u16string start = m_folder;
    EnsureFolder(start);
    start = ResolveDialogFolder(start);
    CComPtr<IShellItem> item;
    if (FAILED(FolderItem(start, item.Receive())) || FAILED(dialog->SetFolder(item.Get())) ||
        FAILED(dialog->SetTitle(m_title.c_str())))
        return false;
    if (!m_fileName.empty() && FAILED(dialog->SetFileName(m_fileName.c_str()))) return false;
    if (FAILED(dialog->Show(m_owner))) return false;
    return TakeResult(dialog.Get(), folder, file);
}

} // namespace Zqpf
