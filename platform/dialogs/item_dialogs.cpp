// The shell's items and its item-based open and save dialogs (platform/shobjidl.h).

#include "platform/shobjidl.h"

#include "platform/com_object.h"
#include "platform/combase.h"
#include "platform/dialogs/file_dialog_internal.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/module.h"
#include "platform/oleauto.h"

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Compares the 16 bytes of two interface ids.
bool Same(REFIID a, REFIID b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The longest text taken from a caller's pointer, in characters.
constexpr size_t kMaxText = 32 * 1024;

// Copies a caller's string up to its NUL or to kMaxText characters, whichever comes first; longer
// text is cut without an error. A null pointer gives an empty string, so the setters that use this
// treat null as clearing the value.
std::u16string Text(LPCWSTR text)
{
    std::u16string out;
    for (size_t i = 0; text && i < kMaxText && text[i]; ++i) out.push_back(text[i]);
    return out;
}

// Hands a string to the caller in memory from CoTaskMemAlloc, which the caller frees with
// CoTaskMemFree. One extra character is allocated and copied for the NUL, so "letter.frm" takes
// 11.
HRESULT Out(const std::u16string& text, LPWSTR* out)
{
    if (!out) return E_POINTER;
    *out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
    if (!*out) return E_OUTOFMEMORY;
    std::memcpy(*out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return S_OK;
}

// Accepts a drive followed by a separator, or a path starting with two backslashes.
// "Forms\letter.frm" fails, and so does "C:letter.frm", which depends on the drive's current
// folder.
bool IsFullPath(const std::u16string& path)
{
    return (path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/')) ||
           (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\');
}

// The full form of a path without a trailing separator (a drive's root keeps its '\').
std::u16string FullPath(const std::u16string& path)
{
    // Room for the path plus a current folder that may be put in front of a relative one.
    std::vector<WCHAR> buffer(path.size() + MAX_PATH + 1);
    const DWORD n = GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    // 0 means failure, and a value that reaches the buffer size means the text did not fit. Both
    // give an empty string, which callers take as no path.
    if (n == 0 || n >= buffer.size()) return {};
    // On success n leaves out the NUL. The trim below then turns "C:\Forms\Sub\" (13 characters)
    // into "C:\Forms\Sub", while "C:\" stops it at 3.
    std::u16string full(buffer.data(), n);
    while (full.size() > 3 && full.back() == u'\\') full.pop_back();
    return full;
}

// A shell item that is nothing but a fixed path. The constructor checks nothing, so whoever
// creates one passes a path already in full form. The private destructor leaves Release as the way
// to end its life.
class CShellItem final : public CPlvComObject<IShellItem>
{
public:
    explicit CShellItem(std::u16string path) : m_path(std::move(path)) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        // Only the two interfaces the item has are given out. A refusal still clears the caller's
        // pointer, and a success adds the reference that the caller must release.
        if (!Same(iid, IID_IUnknown) && !Same(iid, IID_IShellItem)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IShellItem*>(this);
        AddRef();
        return S_OK;
    }

    // Not supported, as with the parent, the attributes and the comparison below; each clears its
    // output first so that a caller who ignores the result does not read a stale value.
    HRESULT BindToHandler(IBindCtx*, REFGUID, REFIID, void** object) override
    {
        if (object) *object = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetParent(IShellItem** parent) override
    {
        if (parent) *parent = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetDisplayName(SIGDN form, LPWSTR* name) override
    {
        if (!name) return E_POINTER;
        *name = nullptr;
        // The full path as stored. Forms other than this and the normal display name end in
        // E_INVALIDARG with the output already null.
        if (form == SIGDN_FILESYSPATH) return Out(m_path, name);
        if (form == SIGDN_NORMALDISPLAY) {
            // The display name is what follows the last backslash: "C:\Forms\letter.frm" has it at
            // index 8, which gives "letter.frm". A drive root of 3 characters is returned whole,
            // as nothing would be left after its backslash.
            const size_t slash = m_path.find_last_of(u'\\');
            return Out(m_path.size() <= 3 || slash == std::u16string::npos ? m_path : m_path.substr(slash + 1), name);
        }
        return E_INVALIDARG;
    }
    HRESULT GetAttributes(SFGAOF, SFGAOF* attributes) override
    {
        if (attributes) *attributes = 0;
        return E_NOTIMPL;
    }
    HRESULT Compare(IShellItem*, SICHINTF, int* order) override
    {
        if (order) *order = 0;
        return E_NOTIMPL;
    }

    const std::u16string& Path() const { return m_path; }

private:
    ~CShellItem() = default;

    const std::u16string m_path;
};

// The path of one of this layer's items; empty for another kind of item.
std::u16string PathOf(IShellItem* item)
{
    // The cast yields null both for a null item and for an item of another class, so one test
    // covers both.
    const auto* ours = dynamic_cast<const CShellItem*>(item);
    return ours ? ours->Path() : std::u16string();
}

// One class for both dialogs: the members of the other kind's interface are plain functions
// that nothing calls.
template <typename TDialog> class CItemDialog final : public CPlvComObject<TDialog>
{
public:
    // Known at compile time; it selects the interface id, the default options and the default
    // title.
    static constexpr bool kSave = std::is_same_v<TDialog, IFileSaveDialog>;

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        // The interfaces form a single chain, from IUnknown through IModalWindow and IFileDialog
        // to the open or save one, so one pointer serves for all four. The id of the other kind of
        // dialog is refused.
        const IID& own = kSave ? IID_IFileSaveDialog : IID_IFileOpenDialog;
        if (!Same(iid, IID_IUnknown) && !Same(iid, IID_IModalWindow) && !Same(iid, IID_IFileDialog) && !Same(iid, own)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<TDialog*>(this);
        this->AddRef();
        return S_OK;
    }

    // Runs the dialog to its end: records the request once, then asks for an answer and checks it
    // against the rules until one is accepted or the user cancels. Only an accepted answer changes
    // the file name, the type index and the result.
    HRESULT Show(HWND owner) override
    {
        // Cleared before anything is asked, so a cancelled Show does not leave the result of an
        // earlier one behind.
        m_result.clear();
        PlvFileDialogRecord record;
        record.itemDialog = true;
        record.save = kSave;
        record.owner = owner;
        record.title = m_title;
        // A folder set with SetFolder wins over the default folder.
        record.folder = m_folder.empty() ? m_defaultFolder : m_folder;
        record.filters = m_types;
        record.filterIndex = m_typeIndex;
        record.flags = m_options;
        record.defaultName = m_fileName;
        record.defaultExtension = m_defaultExtension;
        record.okLabel = m_okLabel;
        PlvRecordFileDialog(record);

        CFileChoiceRules rules;
        rules.save = kSave;
        rules.flags = m_options;
        // Relative answers need a base, so without any folder the current directory is used. The
        // record keeps its empty folder, which shows that the caller set none.
        rules.folder = record.folder.empty() ? FullPath(u".") : record.folder;
        rules.defaultExtension = m_defaultExtension;
        rules.owner = owner;
        rules.title = m_title.empty() ? std::u16string(kSave ? u"Save As" : u"Open") : m_title;
        // A refused answer brings the question back. The bound ends the call as cancelled if 64
        // answers in a row are refused, for instance by a hook that keeps giving the same one.
        for (int guard = 0; guard < 64; ++guard) {
            const PlvFileDialogAnswer answer = PlvAskFileDialog(record);
            if (answer.cancel) break;
            const std::u16string path = PlvCheckFileChoice(rules, answer.path);
            // Empty means the rules turned the choice down; otherwise this is the path to use,
            // which may differ from the answer, such as "memo" becoming "memo.frm" with the
            // default extension.
            if (path.empty()) continue;
            m_result = FullPath(path);
            if (m_result.empty()) continue;
            // An index of 0 in the answer means the user left the type alone.
            if (answer.filterIndex) m_typeIndex = answer.filterIndex;
            // The bare name becomes the dialog's file name, so GetFileName returns it and the next
            // Show offers it as the default.
            const size_t slash = m_result.find_last_of(u'\\');
            m_fileName = m_result.substr(slash + 1);
            return S_OK;
        }
        return HRESULT_FROM_WIN32(ERROR_CANCELLED);
    }

    // May succeed once for each dialog. All entries are checked before the first is stored, so a
    // failed call leaves the list empty and can be repeated.
    HRESULT SetFileTypes(UINT count, const COMDLG_FILTERSPEC* types) override
    {
        if (m_typesSet) return E_UNEXPECTED;
        if (count == 0 || !types || count > 1024) return E_INVALIDARG;
        for (UINT i = 0; i < count; ++i) {
            if (!types[i].pszName || !types[i].pszSpec) return E_INVALIDARG;
        }
        for (UINT i = 0; i < count; ++i) m_types.emplace_back(Text(types[i].pszName), Text(types[i].pszSpec));
        m_typesSet = true;
        // Type indexes count from 1, and 0 stands for none set. An index the caller chose before
        // setting the types is kept.
        if (m_typeIndex == 0) m_typeIndex = 1;
        return S_OK;
    }
    HRESULT SetFileTypeIndex(UINT index) override
    {
        m_typeIndex = index;
        return S_OK;
    }
    HRESULT GetFileTypeIndex(UINT* index) override
    {
        if (!index) return E_POINTER;
        *index = m_typeIndex;
        return S_OK;
    }
    HRESULT Advise(IFileDialogEvents*, DWORD* cookie) override
    {
        if (cookie) *cookie = 0;
        return E_NOTIMPL;
    }
    HRESULT Unadvise(DWORD) override { return E_NOTIMPL; }
    // Replaces the whole set, defaults included. A caller who wants to add one option reads the
    // present ones with GetOptions first.
    HRESULT SetOptions(FILEOPENDIALOGOPTIONS options) override
    {
        m_options = options;
        return S_OK;
    }
    HRESULT GetOptions(FILEOPENDIALOGOPTIONS* options) override
    {
        if (!options) return E_POINTER;
        *options = m_options;
        return S_OK;
    }
    HRESULT SetDefaultFolder(IShellItem* folder) override { return SetFolderOf(folder, &m_defaultFolder); }
    HRESULT SetFolder(IShellItem* folder) override { return SetFolderOf(folder, &m_folder); }
    // Makes a new item on each call and passes its reference to the caller. The folder is the one
    // Show would use, but with none set this fails instead of falling back to the current
    // directory.
    HRESULT GetFolder(IShellItem** folder) override
    {
        if (!folder) return E_POINTER;
        const std::u16string& path = m_folder.empty() ? m_defaultFolder : m_folder;
        if (path.empty()) {
            *folder = nullptr;
            return E_FAIL;
        }
        *folder = new CShellItem(path);
        return S_OK;
    }
    HRESULT GetCurrentSelection(IShellItem** item) override
    {
        if (item) *item = nullptr;
        return E_NOTIMPL;
    }
    HRESULT SetFileName(LPCWSTR name) override
    {
        m_fileName = Text(name);
        return S_OK;
    }
    HRESULT GetFileName(LPWSTR* name) override { return Out(m_fileName, name); }
    HRESULT SetTitle(LPCWSTR title) override
    {
        m_title = Text(title);
        return S_OK;
    }
    HRESULT SetOkButtonLabel(LPCWSTR text) override
    {
        m_okLabel = Text(text);
        return S_OK;
    }
    // Accepted without effect: the label is neither stored nor recorded.
    HRESULT SetFileNameLabel(LPCWSTR) override { return S_OK; }
    // Has something to give only after a Show that returned S_OK. Before that, or after a cancel,
    // the output is null and the result E_UNEXPECTED.
    HRESULT GetResult(IShellItem** item) override
    {
        if (!item) return E_POINTER;
        *item = m_result.empty() ? nullptr : new CShellItem(m_result);
        return *item ? S_OK : E_UNEXPECTED;
    }
    HRESULT AddPlace(IShellItem*, FDAP) override { return E_NOTIMPL; }
    HRESULT SetDefaultExtension(LPCWSTR extension) override
    {
        m_defaultExtension = Text(extension);
        return S_OK;
    }
    HRESULT Close(HRESULT) override { return S_OK; }
    HRESULT SetClientGuid(REFGUID) override { return S_OK; }
    HRESULT ClearClientData() override { return S_OK; }
    HRESULT SetFilter(IShellItemFilter*) override { return E_NOTIMPL; }

    // The members of the open and of the save dialog stand in both instantiations and override
    // only in their own, so they cannot say "override".
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
    // IFileOpenDialog: several files at once are not chosen here.
    HRESULT GetResults(IShellItemArray** items)
    {
        if (items) *items = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetSelectedItems(IShellItemArray** items)
    {
        if (items) *items = nullptr;
        return E_NOTIMPL;
    }

    // IFileSaveDialog: the properties of a saved file are not kept here.
    HRESULT SetSaveAsItem(IShellItem*) { return E_NOTIMPL; }
    HRESULT SetProperties(IPropertyStore*) { return E_NOTIMPL; }
    HRESULT SetCollectedProperties(IPropertyDescriptionList*, BOOL) { return E_NOTIMPL; }
    HRESULT GetProperties(IPropertyStore** store)
    {
        if (store) *store = nullptr;
        return E_NOTIMPL;
    }
    HRESULT ApplyProperties(IShellItem*, IPropertyStore*, HWND, IFileOperationProgressSink*) { return E_NOTIMPL; }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

private:
    ~CItemDialog() = default;

    // Takes the path out of the item and keeps no reference to it. A null item or one of another
    // class is refused, and the field keeps its former value.
    static HRESULT SetFolderOf(IShellItem* folder, std::u16string* field)
    {
        const std::u16string path = PathOf(folder);
        if (path.empty()) return E_INVALIDARG;
        *field = path;
        return S_OK;
    }

    std::u16string m_title;
    std::u16string m_folder;
    std::u16string m_defaultFolder;
    std::vector<std::pair<std::u16string, std::u16string>> m_types;
    bool m_typesSet = false;
    UINT m_typeIndex = 0;
    // The defaults differ by kind: saving asks before it replaces a file, opening demands that the
    // file exists.
    FILEOPENDIALOGOPTIONS m_options = kSave ? FOS_OVERWRITEPROMPT | FOS_NOREADONLYRETURN | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR
                                            : FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST | FOS_NOCHANGEDIR;
    std::u16string m_fileName;
    std::u16string m_defaultExtension;
    std::u16string m_okLabel;
    // Full path of the accepted choice; empty means there is none.
    std::u16string m_result;
};

template <typename TDialog> HRESULT CreateDialog(REFIID iid, void** object)
{
    // The object starts with one reference of its own. QueryInterface adds the caller's, and
    // Release then drops the first, so if the interface is refused that Release destroys the
    // dialog.
    auto* dialog = new CItemDialog<TDialog>();
    const HRESULT hr = dialog->QueryInterface(iid, object);
    dialog->Release();
    return hr;
}

} // namespace

// Makes an item only for a full path that exists, file or folder alike. Relative, empty and null
// paths are refused before the disk is looked at, and the output is null after each of these
// failures.
HRESULT SHCreateItemFromParsingName(PCWSTR path, IBindCtx*, REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    const std::u16string text = Text(path);
    if (text.empty() || !IsFullPath(text)) return E_INVALIDARG;
    // Resolved before the lookup, so the item holds the plain form: "C:\Forms\Sub\..\letter.frm"
    // is kept as "C:\Forms\letter.frm".
    const std::u16string full = FullPath(text);
    if (full.empty()) return E_INVALIDARG;
    if (GetFileAttributesW(full.c_str()) == INVALID_FILE_ATTRIBUTES) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    auto* item = new CShellItem(full);
    const HRESULT hr = item->QueryInterface(iid, object);
    item->Release();
    return hr;
}

namespace {

void RegisterItemDialogs()
{
    // One factory for each class id, both made from the same template.
    PlvRegisterBuiltinClass(CLSID_FileOpenDialog, &CreateDialog<IFileOpenDialog>);
    PlvRegisterBuiltinClass(CLSID_FileSaveDialog, &CreateDialog<IFileSaveDialog>);
    // Lets callers that look the function up by name in Shell32.dll find this one. The step
    // through void (*)() avoids the warning compilers give for a direct cast between unlike
    // function types.
    PlvRegisterBuiltinProc(u"Shell32.dll", "SHCreateItemFromParsingName",
                           reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&SHCreateItemFromParsingName)));
}

// Its initialiser does the registering while static objects are set up, before main, so the
// registration functions must already work that early. The value itself carries no information.
const bool kItemDialogsRegistered = (RegisterItemDialogs(), true);

} // namespace
