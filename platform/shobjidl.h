#pragma once
// The shell's item-based open and save dialogs and its items.
//
// Items. SHCreateItemFromParsingName (also found by name in the built-in "Shell32.dll") makes an
// IShellItem for a full Windows path that exists: E_INVALIDARG for a null or relative path,
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) for one that does not exist. The item keeps the path
// in its full form (GetFullPathNameW, without a trailing '\' except at a drive's root);
// GetDisplayName answers it for SIGDN_FILESYSPATH and its last component for
// SIGDN_NORMALDISPLAY, in a block the caller frees with CoTaskMemFree.
//
// Dialogs. CoCreateInstance of CLSID_FileOpenDialog (IFileDialog, IFileOpenDialog) or
// CLSID_FileSaveDialog (IFileDialog, IFileSaveDialog) makes a dialog that is shown like the
// classic ones (platform/commdlg.h): Show records it (PlvFileDialogRecords, with itemDialog set:
// the owner, title, folder of SetFolder or else SetDefaultFolder, the file types, the type index,
// the options as flags, the OK label, the default name of SetFileName and the default extension)
// and takes the answer of the same hook or queue; without one, or when the user cancels, Show
// answers HRESULT_FROM_WIN32(ERROR_CANCELLED). A relative answer is taken in the dialog's folder
// (else the current folder); the options check the choice as the classic flags of the same
// values do (FOS_PATHMUSTEXIST, FOS_FILEMUSTEXIST, and FOS_OVERWRITEPROMPT's question for a save)
// and a name without an extension gets the default extension. After S_OK, GetResult gives the
// chosen item and GetFileTypeIndex the type picked; before, GetResult answers E_UNEXPECTED.
// The options start as the system's defaults: FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST |
// FOS_NOCHANGEDIR for an open dialog, FOS_OVERWRITEPROMPT | FOS_NOREADONLYRETURN |
// FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR for a save. SetFileTypes may be called once (E_UNEXPECTED
// after). Event sinks, places, filters, multiple selection and the property calls of a save are
// not kept: they answer E_NOTIMPL.
//
// A dialog needs a COM apartment on its thread, as any CoCreateInstance does.

#include "platform/types.h"
#include "platform/unknwn.h"

inline constexpr CLSID CLSID_FileOpenDialog = {0xDC1C5A9C, 0xE88A, 0x4DDE, {0xA5, 0xA1, 0x60, 0xF8, 0x2A, 0x20, 0xAE, 0xF7}};
inline constexpr CLSID CLSID_FileSaveDialog = {0xC0B4E2F3, 0xBA21, 0x4773, {0x8D, 0xBA, 0x33, 0x5E, 0xC9, 0x46, 0xEB, 0x8B}};
inline constexpr IID IID_IModalWindow = {0xB4DB1657, 0x70D7, 0x485E, {0x8E, 0x3E, 0x6F, 0xCB, 0x5A, 0x5C, 0x18, 0x02}};
inline constexpr IID IID_IFileDialog = {0x42F85136, 0xDB7E, 0x439C, {0x85, 0xF1, 0xE4, 0x07, 0x5D, 0x13, 0x5F, 0xC8}};
inline constexpr IID IID_IFileOpenDialog = {0xD57C7288, 0xD4AD, 0x4768, {0xBE, 0x02, 0x9D, 0x96, 0x95, 0x32, 0xD9, 0x60}};
inline constexpr IID IID_IFileSaveDialog = {0x84BCCD23, 0x5FDE, 0x4CDB, {0xAE, 0xA4, 0xAF, 0x64, 0xB8, 0x3D, 0x78, 0xAB}};
inline constexpr IID IID_IShellItem = {0x43826D1E, 0xE718, 0x42EE, {0xBC, 0x55, 0xA1, 0xE2, 0x61, 0xC3, 0x7B, 0xFE}};

inline constexpr DWORD ERROR_CANCELLED = 1223;

using SIGDN = DWORD;
inline constexpr SIGDN SIGDN_NORMALDISPLAY = 0x00000000;
inline constexpr SIGDN SIGDN_FILESYSPATH = 0x80058000;

using SFGAOF = ULONG;
using SICHINTF = DWORD;
using FDAP = int;

using FILEOPENDIALOGOPTIONS = DWORD;
inline constexpr FILEOPENDIALOGOPTIONS FOS_OVERWRITEPROMPT = 0x00000002;
inline constexpr FILEOPENDIALOGOPTIONS FOS_STRICTFILETYPES = 0x00000004;
inline constexpr FILEOPENDIALOGOPTIONS FOS_NOCHANGEDIR = 0x00000008;
inline constexpr FILEOPENDIALOGOPTIONS FOS_PICKFOLDERS = 0x00000020;
inline constexpr FILEOPENDIALOGOPTIONS FOS_FORCEFILESYSTEM = 0x00000040;
inline constexpr FILEOPENDIALOGOPTIONS FOS_NOVALIDATE = 0x00000100;
inline constexpr FILEOPENDIALOGOPTIONS FOS_ALLOWMULTISELECT = 0x00000200;
inline constexpr FILEOPENDIALOGOPTIONS FOS_PATHMUSTEXIST = 0x00000800;
inline constexpr FILEOPENDIALOGOPTIONS FOS_FILEMUSTEXIST = 0x00001000;
inline constexpr FILEOPENDIALOGOPTIONS FOS_CREATEPROMPT = 0x00002000;
inline constexpr FILEOPENDIALOGOPTIONS FOS_NOREADONLYRETURN = 0x00008000;
inline constexpr FILEOPENDIALOGOPTIONS FOS_DONTADDTORECENT = 0x02000000;

struct COMDLG_FILTERSPEC
{
    LPCWSTR pszName;
    LPCWSTR pszSpec;
};
static_assert(sizeof(COMDLG_FILTERSPEC) == 16);

// Interfaces the dialogs name but do not take here.
struct IBindCtx;
struct IFileDialogEvents;
struct IShellItemFilter;
struct IShellItemArray;
struct IPropertyStore;
struct IPropertyDescriptionList;
struct IFileOperationProgressSink;

struct IShellItem : IUnknown
{
    virtual HRESULT BindToHandler(IBindCtx* context, REFGUID handler, REFIID iid, void** object) = 0;
    virtual HRESULT GetParent(IShellItem** parent) = 0;
    virtual HRESULT GetDisplayName(SIGDN form, LPWSTR* name) = 0;
    virtual HRESULT GetAttributes(SFGAOF mask, SFGAOF* attributes) = 0;
    virtual HRESULT Compare(IShellItem* other, SICHINTF hint, int* order) = 0;

protected:
    ~IShellItem() = default;
};

struct IModalWindow : IUnknown
{
    virtual HRESULT Show(HWND owner) = 0;

protected:
    ~IModalWindow() = default;
};

struct IFileDialog : IModalWindow
{
    virtual HRESULT SetFileTypes(UINT count, const COMDLG_FILTERSPEC* types) = 0;
    virtual HRESULT SetFileTypeIndex(UINT index) = 0;
    virtual HRESULT GetFileTypeIndex(UINT* index) = 0;
    virtual HRESULT Advise(IFileDialogEvents* events, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT SetOptions(FILEOPENDIALOGOPTIONS options) = 0;
    virtual HRESULT GetOptions(FILEOPENDIALOGOPTIONS* options) = 0;
    virtual HRESULT SetDefaultFolder(IShellItem* folder) = 0;
    virtual HRESULT SetFolder(IShellItem* folder) = 0;
    virtual HRESULT GetFolder(IShellItem** folder) = 0;
    virtual HRESULT GetCurrentSelection(IShellItem** item) = 0;
    virtual HRESULT SetFileName(LPCWSTR name) = 0;
    virtual HRESULT GetFileName(LPWSTR* name) = 0;
    virtual HRESULT SetTitle(LPCWSTR title) = 0;
    virtual HRESULT SetOkButtonLabel(LPCWSTR text) = 0;
    virtual HRESULT SetFileNameLabel(LPCWSTR label) = 0;
    virtual HRESULT GetResult(IShellItem** item) = 0;
    virtual HRESULT AddPlace(IShellItem* place, FDAP where) = 0;
    virtual HRESULT SetDefaultExtension(LPCWSTR extension) = 0;
    virtual HRESULT Close(HRESULT result) = 0;
    virtual HRESULT SetClientGuid(REFGUID guid) = 0;
    virtual HRESULT ClearClientData() = 0;
    virtual HRESULT SetFilter(IShellItemFilter* filter) = 0;

protected:
    ~IFileDialog() = default;
};

struct IFileOpenDialog : IFileDialog
{
    virtual HRESULT GetResults(IShellItemArray** items) = 0;
    virtual HRESULT GetSelectedItems(IShellItemArray** items) = 0;

protected:
    ~IFileOpenDialog() = default;
};

struct IFileSaveDialog : IFileDialog
{
    virtual HRESULT SetSaveAsItem(IShellItem* item) = 0;
    virtual HRESULT SetProperties(IPropertyStore* store) = 0;
    virtual HRESULT SetCollectedProperties(IPropertyDescriptionList* list, BOOL appendDefault) = 0;
    virtual HRESULT GetProperties(IPropertyStore** store) = 0;
    virtual HRESULT ApplyProperties(IShellItem* item, IPropertyStore* store, HWND owner,
                                    IFileOperationProgressSink* sink) = 0;

protected:
    ~IFileSaveDialog() = default;
};

// An item for an existing file or folder (see above); *object is null on failure.
HRESULT SHCreateItemFromParsingName(PCWSTR path, IBindCtx* context, REFIID iid, void** object);
