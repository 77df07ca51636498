/*
 * Answers message boxes without drawing them. A call is checked, recorded, answered by a hook, a
 * queued answer or the default button, and then passed to the observer. The variant with a check
 * box first looks in the registry for an earlier choice and may store one afterwards. Records,
 * answers, hook and observer share one mutex, which is released before a callback runs.
 */
#include "platform/message_box.h"

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/reset.h"
#include "platform/window.h"

#include <deque>
#include <mutex>
#include <optional>

namespace {

struct CMessageBoxes
{
    std::mutex lock;
    std::vector<PlvMessageBoxRecord> records;
    std::deque<PlvMessageBoxAnswer> answers;
    PlvMessageBoxHook hook;
    PlvMessageBoxObserver observer;
};

// Built on first use, so it exists even when it is needed during static initialisation, as by the
// reset hook below.
CMessageBoxes& Boxes()
{
    static CMessageBoxes boxes;
    return boxes;
}

// The comma expression registers the hook while statics are initialised and yields true; the
// constant exists only for that effect.
const bool kRegistered = (PlvAddResetHook([] {
                              CMessageBoxes& boxes = Boxes();
                              std::lock_guard guard(boxes.lock);
                              boxes.records.clear();
                              boxes.answers.clear();
                              boxes.hook = nullptr;
                              boxes.observer = nullptr;
                          }),
                          true);

// True when the box can be shown; otherwise the last error says why.
bool CanShow(HWND owner, UINT type)
{
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // Only the low four bits are judged: 0x31 (an icon with MB_OKCANCEL) gives 1 and passes, 7 is
    // refused.
    if ((type & MB_TYPEMASK) > MB_CANCELTRYCONTINUE) {
        SetLastError(ERROR_INVALID_MSGBOX_STYLE);
        return false;
    }
    return true;
}

// Records the box and has it answered: the hook, a queued answer, else the default button.
PlvMessageBoxAnswer Answer(const PlvMessageBoxRecord& record)
{
    CMessageBoxes& boxes = Boxes();
    PlvMessageBoxHook hook;
    std::optional<PlvMessageBoxAnswer> queued;
    {
        // Everything needed is copied out under the lock and used after it. A std::mutex cannot be
        // taken again by the thread that holds it, so a hook that shows a box would otherwise
        // hang.
        std::lock_guard guard(boxes.lock);
        boxes.records.push_back(record);
        hook = boxes.hook;
        // While a hook is set, the queue is left alone and its answers wait until the hook is
        // removed.
        if (!hook && !boxes.answers.empty()) {
            queued = boxes.answers.front();
            boxes.answers.pop_front();
        }
    }
    PlvMessageBoxAnswer answer;
    if (hook)
        answer = hook(record);
    else if (queued)
        answer = *queued;
    else
        answer = {PlvDefaultMessageBoxAnswer(record.type), false};

    // Read only now, so an observer that the hook has just set already sees this box. A box shown
    // inside the hook is recorded after the outer one but observed before it.
    PlvMessageBoxObserver observer;
    {
        std::lock_guard guard(boxes.lock);
        observer = boxes.observer;
    }
    if (observer) observer(record, answer.button);
    return answer;
}

bool EqualsNoIgnoringCase(std::u16string_view text)
{
    return text.size() == 2 && (text[0] == u'n' || text[0] == u'N') && (text[1] == u'o' || text[1] == u'O');
}

// True when the current user asked not to see the box of `valueName` again.
bool IsSuppressed(LPCWSTR valueName)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kDontShowAgainKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    WCHAR data[8] = {};
    DWORD size = sizeof(data) - sizeof(WCHAR); // keeps a NUL after what is read
    const LSTATUS status =
        RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) return false;
    std::u16string_view text(data, size / sizeof(WCHAR));
    // The stored size normally counts the NUL: "no" takes 6 bytes, which is 3 units, and is cut to
    // the 2 that the comparison needs. A value stored without a NUL passes as well.
    if (const size_t nul = text.find(u'\0'); nul != std::u16string_view::npos) text = text.substr(0, nul);
    return EqualsNoIgnoringCase(text);
}

void Suppress(LPCWSTR valueName)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kDontShowAgainKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    static constexpr WCHAR kNo[] = u"no";
    RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(kNo), sizeof(kNo));
    RegCloseKey(key);
}

} // namespace

// The low four bits pick the row, the next hexadecimal digit but one the column: MB_YESNO |
// MB_DEFBUTTON2 is 0x104, row 4, column 1, so IDNO. Rows with fewer than three buttons repeat
// their last one.
int PlvDefaultMessageBoxAnswer(UINT type)
{
    static constexpr int kButtons[][3] = {
        {IDOK, IDOK, IDOK},
        {IDOK, IDCANCEL, IDCANCEL},
        {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO, IDNO},
        {IDRETRY, IDCANCEL, IDCANCEL},
        {IDCANCEL, IDTRYAGAIN, IDCONTINUE},
    };
    const UINT set = type & MB_TYPEMASK;
    const UINT button = (type >> 8) & 0xF;
    // Keeps an unknown button set from reading past the table when this is called without CanShow.
    if (set >= std::size(kButtons)) return IDOK;
    return kButtons[set][button < 3 ? button : 0];
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    try {
        if (!CanShow(owner, type)) return 0;
        return Answer({owner, text ? text : u"", caption ? caption : u"", type, false, {}}).button;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    } catch (...) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return 0;
    }
}

int SHMessageBoxCheckW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, int defaultResult,
                       LPCWSTR valueName)
{
    try {
        if (!valueName || !*valueName) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return -1;
        }
        // Asked before CanShow, so a suppressed box answers `defaultResult` even when its owner is
        // no longer a window.
        if (IsSuppressed(valueName)) return defaultResult;
        if (!CanShow(owner, type)) return -1;
        const PlvMessageBoxAnswer answer =
            Answer({owner, text ? text : u"", caption ? caption : u"", type, true, valueName});
        // A button of 0 stands for a box that failed, so its tick is not taken as the user's
        // choice.
        if (answer.checked && answer.button > 0 && answer.button != IDCANCEL) Suppress(valueName);
        return answer.button;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    } catch (...) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return -1;
    }
}

void PlvSetMessageBoxHook(PlvMessageBoxHook hook)
{
    CMessageBoxes& boxes = Boxes();
    std::lock_guard guard(boxes.lock);
    // A box being answered on another thread has its own copy, so the old hook may still run after
    // this returns.
    boxes.hook = std::move(hook);
}

void PlvSetMessageBoxObserver(PlvMessageBoxObserver observer)
{
    CMessageBoxes& boxes = Boxes();
    std::lock_guard guard(boxes.lock);
    boxes.observer = std::move(observer);
}

std::vector<PlvMessageBoxRecord> PlvMessageBoxRecords()
{
    CMessageBoxes& boxes = Boxes();
    std::lock_guard guard(boxes.lock);
    return boxes.records;
}

void PlvQueueMessageBoxAnswer(int answer, bool checked)
{
    CMessageBoxes& boxes = Boxes();
    std::lock_guard guard(boxes.lock);
    boxes.answers.push_back({answer, checked});
}
