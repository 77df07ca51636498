#pragma once
// The open-file and save-file dialogs of the tabs and dialogs: the shell's item dialogs on
// Windows Vista and later, the classic common dialogs before.
//
// A dialog opens in its initial folder when that exists. A missing one is created only where
// the dialog may create it (createMissingFolders of the open dialog; always for the save dialog)
// and only below the user's own profile folder: a folder from a setting must not make the driver
// create folders elsewhere (another user's folders, a network share). Where it cannot be made,
// the dialog opens in the user's documents folder. An open dialog that may not create starts in
// the current folder.
//
// The item dialogs read a folder without a drive colon as relative to the current folder,
// separators collapsed; a folder that still does not exist gives the current folder.
//
// Nothing here changes the process's current folder: the dialogs run inside the application
// that opened the sheet, whose other threads rely on it. What the user chose is only in Show's
// out values: the folder (drive and directory, with its trailing "\") and the file name.

#include "platform/types.h"

#include <string>
#include <utility>
#include <vector>

struct IFileDialog;
struct OPENFILENAMEW;

namespace Zqpf {

class IDataMgr;

// OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST, read as FOS_STRICTFILETYPES |
// FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST by the item dialog.
inline constexpr DWORD kOpenFileFlags = 0x1804;
// OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST.
inline constexpr DWORD kSaveFileFlags = 0x802;

using CFileFilters = std::vector<std::pair<std::u16string, std::u16string>>; // description, pattern

class CCommOpenFileDlg
{
public:
    CCommOpenFileDlg(HWND owner, IDataMgr* data, bool createMissingFolders = false);
    virtual ~CCommOpenFileDlg();
    CCommOpenFileDlg(const CCommOpenFileDlg&) = delete;
    CCommOpenFileDlg& operator=(const CCommOpenFileDlg&) = delete;

    virtual void SetTitle(const std::u16string& title);
    virtual void SetInitialFolder(const std::u16string& folder);
    virtual void SetFlags(DWORD flags);
    virtual void AddFilter(const std::u16string& description, const std::u16string& pattern);
    // True with the chosen folder and file; false when the user cancelled or the dialog failed
    // (the out values stay).
    virtual bool Show(std::u16string& folder, std::u16string& file);
    // True when `folder` exists; otherwise it becomes the folder to start in (see above) and the
    // answer is false.
    virtual bool EnsureFolder(std::u16string& folder);
    virtual bool ShowClassic(std::u16string& folder, std::u16string& file);
    virtual bool ShowItemDialog(std::u16string& folder, std::u16string& file);
    // The record of the classic dialog over the caller's buffers (file, file title, title,
    // filters and folder, 260 characters each).
    virtual void FillOpenFileName(OPENFILENAMEW& record, std::vector<WCHAR>& buffers);
    virtual bool SetupItemDialog(IFileDialog* dialog);

protected:
    HWND m_owner;
    IDataMgr* m_data;
    std::u16string m_title;
    std::u16string m_folder;
    CFileFilters m_filters;
    DWORD m_flags = 0;
    bool m_createMissingFolders;
};

class CCommSaveFileDlg
{
public:
    CCommSaveFileDlg(HWND owner, IDataMgr* data);
    virtual ~CCommSaveFileDlg();
    CCommSaveFileDlg(const CCommSaveFileDlg&) = delete;
    CCommSaveFileDlg& operator=(const CCommSaveFileDlg&) = delete;

    virtual void SetTitle(const std::u16string& title);
    virtual void SetFileName(const std::u16string& name);
    virtual void SetInitialFolder(const std::u16string& folder);
    virtual void SetFlags(DWORD flags);
    virtual void AddFilter(const std::u16string& description, const std::u16string& pattern);
    virtual void SetDefaultExtension(const std::u16string& extension);
    virtual bool Show(std::u16string& folder, std::u16string& file);
    // Creates a missing folder where it may (see above), else the documents folder; true.
    virtual bool EnsureFolder(std::u16string& folder);
    virtual bool ShowClassic(std::u16string& folder, std::u16string& file);
    virtual bool ShowItemDialog(std::u16string& folder, std::u16string& file);

protected:
    HWND m_owner;
    IDataMgr* m_data;
    std::u16string m_title;
    std::u16string m_fileName;
    std::u16string m_folder;
    std::u16string m_extension;
    CFileFilters m_filters;
    DWORD m_flags = 0;
};

// `folder` as the item dialogs read it: a folder without a drive colon is taken from the
// current folder, every run of separators becomes one "\" (a network path keeps its leading
// "\\"), and a result that is no existing folder gives the current folder.
std::u16string ResolveDialogFolder(const std::u16string& folder);

// Creates `folder` with its missing parents when it lies below the user's profile folder; false
// (nothing created) elsewhere or when a part cannot be made.
bool CreateFolderBelowProfile(const std::u16string& folder);

} // namespace Zqpf
