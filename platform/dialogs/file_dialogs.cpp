// The classic open and save file dialogs (platform/commdlg.h), and what the item-based ones share
// with them: the records, the user's answers and the checks of a choice.

#include "platform/commdlg.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/file_dialog_internal.h"
#include "platform/fileapi.h"
#include "platform/message_box.h"
#include "platform/reset.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// What all file dialogs of the process share; `lock` guards the other three members. A hook, when
// set, takes precedence over the queued answers, which are used up from the front.
struct CFileDialogs
{
    std::mutex lock;
    std::vector<PlvFileDialogRecord> records;
    std::deque<PlvFileDialogAnswer> answers;
    PlvFileDialogHook hook;
};

CFileDialogs& State()
{
    // Created on first use, so it is ready for other files' static initialisers, and never
    // deleted, so it stays valid while statics are destroyed at exit.
    static CFileDialogs* state = new CFileDialogs;
    return *state;
}

// The constant exists for its initialiser, which registers the reset hook at start-up; the comma
// expression then yields true.
const bool kResetRegistered = (PlvAddResetHook([] {
                                   CFileDialogs& s = State();
                                   std::lock_guard guard(s.lock);
                                   s.records.clear();
                                   s.answers.clear();
                                   s.hook = nullptr;
                               }),
                               true);

// Kept per thread, so a dialog on one thread does not change what CommDlgExtendedError tells
// another. Run clears it on entry.
thread_local DWORD t_error = 0;

// The longest filter list read from the caller's memory, in characters.
constexpr size_t kMaxFilterChars = 32 * 1024;

// Splits a list of zero-terminated strings, closed by an empty one, into description and pattern
// pairs: "Text\0*.txt\0All\0*.*\0\0" gives two pairs. A null list gives none.
std::vector<std::pair<std::u16string, std::u16string>> Filters(LPCWSTR filter)
{
    std::vector<std::pair<std::u16string, std::u16string>> out;
    if (!filter) return out;
    size_t at = 0;
    // Reads one string and steps over its zero. It returns false at the length limit, and the pair
    // being read is then dropped.
    const auto next = [&](std::u16string& text) {
        text.clear();
        while (at < kMaxFilterChars && filter[at]) text.push_back(filter[at++]);
        if (at >= kMaxFilterChars) return false;
        ++at;
        return true;
    };
    for (;;) {
        std::u16string description, pattern;
        // The order of the tests matters: an empty description closes the list, so no pattern may
        // be read after it.
        if (!next(description) || description.empty() || !next(pattern)) break;
        out.emplace_back(std::move(description), std::move(pattern));
    }
    return out;
}

// Copies up to the terminating zero but at most `max` characters, which bounds the read for a
// buffer without a zero. Null gives an empty string.
std::u16string Text(LPCWSTR text, size_t max = kMaxFilterChars)
{
    std::u16string out;
    for (size_t i = 0; text && i < max && text[i]; ++i) out.push_back(text[i]);
    return out;
}

// A colon anywhere or a leading backslash counts as absolute, which covers drive paths and
// \\server\share; such paths are not joined to the folder.
bool IsAbsolute(const std::u16string& path)
{
    return path.find(u':') != std::u16string::npos || (!path.empty() && path[0] == u'\\');
}

// The index after the last separator: 5 for C:\a\b.txt, 0 for a bare name, and the path's length
// if it ends in a separator.
size_t NameStart(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? 0 : slash + 1;
}

} // namespace

// Completes the path first and tests it afterwards, since each test needs the final name. With the
// folder C:\Docs and the extension txt, "notes" becomes C:\Docs\notes.txt.
std::u16string PlvCheckFileChoice(const CFileChoiceRules& rules, std::u16string path)
{
    if (path.empty()) return {};
    const std::u16string& folder = rules.folder;
    if (!IsAbsolute(path) && !folder.empty()) path = folder + (folder.back() == u'\\' ? u"" : u"\\") + path;
    const size_t name = NameStart(path);
    // A path that ends in a separator has no file name.
    if (name >= path.size()) return {};
    // A folder is where the user goes, not what is chosen.
    const DWORD chosen = GetFileAttributesW(path.c_str());
    if (chosen != INVALID_FILE_ATTRIBUTES && (chosen & FILE_ATTRIBUTE_DIRECTORY)) return {};
    // The search starts at the name, so the dot in C:\v1.2\notes does not count and the extension
    // is still added.
    if (path.find(u'.', name) == std::u16string::npos && !rules.defaultExtension.empty())
        path += u"." + rules.defaultExtension;
    // Asked again because the added extension may have made it another path, which can itself be a
    // folder.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A bare name has no parent part to check. For C:\Docs\notes.txt the name starts at 8, and the
    // 7 characters before the separator give C:\Docs.
    if (rules.flags & OFN_PATHMUSTEXIST && name > 0) {
        const DWORD parent = GetFileAttributesW(path.substr(0, name - 1).c_str());
        if (parent == INVALID_FILE_ATTRIBUTES || !(parent & FILE_ATTRIBUTE_DIRECTORY)) return {};
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
    if (!rules.save && (rules.flags & OFN_FILEMUSTEXIST) && attributes == INVALID_FILE_ATTRIBUTES) return {};
    if (rules.save && (rules.flags & OFN_OVERWRITEPROMPT) && attributes != INVALID_FILE_ATTRIBUTES) {
        const std::u16string text = path.substr(name) + u" already exists.\nDo you want to replace it?";
        // An owner that no longer exists is replaced by none. No is the default button, and any
        // answer but Yes refuses the choice.
        if (MessageBoxW(rules.owner && IsWindow(rules.owner) ? rules.owner : nullptr, text.c_str(),
                        rules.title.c_str(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            return {};
    }
    return path;
}

PlvFileDialogAnswer PlvAskFileDialog(const PlvFileDialogRecord& record)
{
    // The hook is copied under the lock and called after its release: it may queue answers or open
    // another file dialog, which take the same non-recursive mutex.
    PlvFileDialogHook hook;
    {
        CFileDialogs& s = State();
        std::lock_guard guard(s.lock);
        hook = s.hook;
        if (!hook) {
            // An empty queue counts as a cancel, which also ends the loop in Run once the queued
            // answers have been refused.
            if (s.answers.empty()) return PlvFileDialogAnswer{true, {}, 0};
            PlvFileDialogAnswer a = s.answers.front();
            s.answers.pop_front();
            return a;
        }
    }
    return hook(record);
}

void PlvRecordFileDialog(const PlvFileDialogRecord& record)
{
    CFileDialogs& s = State();
    std::lock_guard guard(s.lock);
    s.records.push_back(record);
}

namespace {

// The explorer dialog's window and the hook's child dialog inside it.
struct CHookWindows
{
    HWND frame = nullptr;
    HWND child = nullptr;
    // Cleans up on each way out of Run. Destroying the frame destroys the child with it; the
    // window is checked first because it may already be gone.
    ~CHookWindows()
    {
        if (frame && IsWindow(frame)) DestroyWindow(frame);
    }
};

// Builds a dialog template in memory, with sizes in dialog units. DS_SETFONT is added here because
// the template carries a font.
std::vector<BYTE> Template(DWORD style, SHORT cx, SHORT cy, const std::u16string& title, bool withButtons)
{
    CDialogTemplate t;
    t.style = style | DS_SETFONT;
    t.cx = cx;
    t.cy = cy;
    t.title = title;
    t.pointSize = 8;
    t.weight = FW_NORMAL;
    t.typeface = u"MS Shell Dlg";
    if (withButtons) {
        const std::pair<int, const char16_t*> buttons[] = {{IDOK, u"&Open"}, {IDCANCEL, u"Cancel"}};
        for (int i = 0; i < 2; ++i) {
            CDialogTemplateItem item;
            item.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
            // With a width of 280 the buttons stand at 170 and 225, each 50 wide, which leaves 5
            // units to the right edge.
            item.x = static_cast<SHORT>(cx - 110 + i * 55);
            item.y = static_cast<SHORT>(cy - 21);
            item.cx = 50;
            item.cy = 14;
            item.id = static_cast<DWORD>(buttons[i].first);
            item.windowClass.isOrdinal = true;
            item.windowClass.ordinal = 0x80; // Button
            item.title.name = buttons[i].second;
            t.items.push_back(std::move(item));
        }
    }
    return PlvWriteDialogTemplate(t);
}

// Leaves each message to the default dialog handling.
INT_PTR FrameProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// The hook has its own type (it answers UINT_PTR), so the child dialog runs a procedure of the
// dialog type that hands each message on; the dialog's OPENFILENAMEW arrives with WM_INITDIALOG.
constexpr const WCHAR* kHookProperty = u"PlvFileDialogHook";

// The OPENFILENAMEW is kept as a window property from WM_INITDIALOG on. Earlier messages, such as
// WM_SETFONT, find none and do not reach the hook.
INT_PTR HookChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) SetPropW(child, kHookProperty, reinterpret_cast<HANDLE>(lParam));
    const auto* ofn = static_cast<const OPENFILENAMEW*>(GetPropW(child, kHookProperty));
    if (!ofn || !ofn->lpfnHook) return FALSE;
    const INT_PTR answer = static_cast<INT_PTR>(ofn->lpfnHook(child, message, wParam, lParam));
    // Removed only after the hook has seen WM_NCDESTROY, the last message a window gets.
    if (message == WM_NCDESTROY) RemovePropW(child, kHookProperty);
    return answer;
}

// Calls the hook directly with a WM_NOTIFY and returns what it stored in DWLP_MSGRESULT; its
// return value is ignored. Clearing the slot first keeps an earlier answer from being read again.
UINT_PTR NotifyHook(const CHookWindows& w, OPENFILENAMEW& ofn, UINT code, LPWSTR file)
{
    if (!w.child || !IsWindow(w.child)) return 0;
    OFNOTIFYW nm{};
    nm.hdr.hwndFrom = w.frame;
    nm.hdr.code = code;
    nm.lpOFN = &ofn;
    nm.pszFile = file;
    SetWindowLongPtrW(w.child, DWLP_MSGRESULT, 0);
    ofn.lpfnHook(w.child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    // Checked once more, because the hook may have destroyed the window during the call.
    return static_cast<UINT_PTR>(w.child && IsWindow(w.child) ? GetWindowLongPtrW(w.child, DWLP_MSGRESULT) : 0);
}

// Records the showing, creates the hook's windows if they are asked for, then takes answers until
// one is accepted or cancelled. A cancel returns FALSE with the error left at 0, which sets it
// apart from a failure.
BOOL Run(LPOPENFILENAMEW ofn, bool save)
{
    t_error = 0;
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEW)) {
        t_error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
        t_error = CDERR_INITIALIZATION;
        return FALSE;
    }
    PlvFileDialogRecord record;
    record.save = save;
    record.owner = ofn->hwndOwner;
    record.title = Text(ofn->lpstrTitle, 1024);
    record.folder = Text(ofn->lpstrInitialDir, 1024);
    record.filters = Filters(ofn->lpstrFilter);
    record.filterIndex = ofn->nFilterIndex;
    record.flags = ofn->Flags;
    // The buffer both supplies the suggested name and receives the result; its own size bounds the
    // read.
    record.defaultName = Text(ofn->lpstrFile, ofn->nMaxFile);
    record.defaultExtension = Text(ofn->lpstrDefExt, 256);
    PlvRecordFileDialog(record);
    // The default title goes to the frame and the overwrite question, while the record keeps the
    // empty title the caller gave.
    const std::u16string title = record.title.empty() ? std::u16string(save ? u"Save As" : u"Open") : record.title;

    CHookWindows windows;
    if ((ofn->Flags & OFN_ENABLEHOOK) && (ofn->Flags & OFN_EXPLORER) && ofn->lpfnHook) {
        const std::vector<BYTE> frame =
            Template(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 280, 180, title, true);
        windows.frame = CreateDialogIndirectParamW(nullptr, frame.data(), ofn->hwndOwner, &FrameProc, 0);
        const std::vector<BYTE> child = Template(DS_CONTROL | WS_CHILD, 280, 20, {}, false);
        if (windows.frame) {
            windows.child = CreateDialogIndirectParamW(ofn->hInstance, child.data(), windows.frame,
                                                       &HookChildProc,
                                                       reinterpret_cast<LPARAM>(ofn));
        }
        // Also reached when the frame failed, as the child is then not created.
        if (!windows.child) {
            t_error = CDERR_INITIALIZATION;
            return FALSE;
        }
        NotifyHook(windows, *ofn, CDN_INITDONE, nullptr);
    }

    // The limit stops a hook that keeps giving refused answers from looping for ever; after 64
    // tries the call returns FALSE.
    for (int guard = 0; guard < 64; ++guard) {
        const PlvFileDialogAnswer answer = PlvAskFileDialog(record);
        if (answer.cancel) return FALSE;
        const CFileChoiceRules rules{save, ofn->Flags, record.folder, record.defaultExtension, ofn->hwndOwner, title};
        std::u16string path = PlvCheckFileChoice(rules, answer.path);
        if (path.empty()) continue;
        if (path.size() + 1 > ofn->nMaxFile) {
            t_error = FNERR_BUFFERTOOSMALL;
            // The first character of the buffer receives the size needed, with the zero and at
            // most 65535: a path of 300 characters gives 301.
            if (ofn->nMaxFile >= 2) ofn->lpstrFile[0] = static_cast<WCHAR>(std::min<size_t>(path.size() + 1, 0xFFFF));
            return FALSE;
        }
        // The hook sees a copy, so the caller's buffer stays unchanged until the choice is
        // accepted.
        std::vector<WCHAR> candidate(path.begin(), path.end());
        candidate.push_back(0);
        if (windows.child && NotifyHook(windows, *ofn, CDN_FILEOK, candidate.data())) continue; // the hook refused
        std::memcpy(ofn->lpstrFile, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
        const size_t name = NameStart(path);
        const size_t dot = path.find_last_of(u'.');
        ofn->nFileOffset = static_cast<WORD>(name);
        // For C:\Docs\notes.txt the name is at 8 and the extension at 14. A name without a dot
        // gets the path's length, the index of the terminating zero.
        ofn->nFileExtension = static_cast<WORD>(dot != std::u16string::npos && dot >= name ? dot + 1 : path.size());
        if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
            // A title that does not fit is cut, with room kept for the zero; this is not an error.
            const size_t n = std::min<size_t>(path.size() - name, ofn->nMaxFileTitle - 1);
            std::memcpy(ofn->lpstrFileTitle, path.c_str() + name, n * sizeof(WCHAR));
            ofn->lpstrFileTitle[n] = 0;
        }
        // An answer with index 0 names no filter and leaves the caller's index alone.
        if (answer.filterIndex) ofn->nFilterIndex = answer.filterIndex;
        return TRUE;
    }
    return FALSE;
}

} // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn)
{
    return Run(ofn, false);
}

BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn)
{
    return Run(ofn, true);
}

DWORD CommDlgExtendedError()
{
    return t_error;
}

// An empty hook hands the dialogs back to the queued answers.
void PlvSetFileDialogHook(PlvFileDialogHook hook)
{
    CFileDialogs& s = State();
    std::lock_guard guard(s.lock);
    s.hook = std::move(hook);
}

// One answer serves one try, so a refused choice uses up its answer and the next one is taken in
// the same dialog.
void PlvQueueFileDialogAnswer(PlvFileDialogAnswer answer)
{
    CFileDialogs& s = State();
    std::lock_guard guard(s.lock);
    s.answers.push_back(std::move(answer));
}

std::vector<PlvFileDialogRecord> PlvFileDialogRecords()
{
    CFileDialogs& s = State();
    std::lock_guard guard(s.lock);
    // The copy is made while the lock is held, so the caller can read it while other dialogs add
    // records.
    return s.records;
}
