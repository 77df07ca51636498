/*
 * Tests the message boxes through their public functions and checks both the answer and what was
 * recorded. The first group covers default buttons, queued answers, the hook with the observer,
 * and boxes that cannot be shown. The second covers the "don't show again" choice, which its
 * helpers read and write directly in the registry. The counts of records rely on each test
 * starting with none.
 */
#include "platform/message_box.h"

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/testing/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The owner check asks for a live window, so the tests need a real one; destroying it gives a
// handle that must be refused.
HWND NewWindow()
{
    plvtest::RegisterPlainClass(u"PlvTestOwner");
    return CreateWindowExW(0, u"PlvTestOwner", u"Owner", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                           nullptr);
}

// The current user's stored choice for `valueName`, or nothing.
std::u16string StoredChoice(const std::u16string& valueName)
{
    // A missing key, a missing value and another type all give an empty string, the same as an
    // empty stored text. The last unit of the zeroed buffer is held back, so the text ends even if
    // it was stored without a NUL.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kDontShowAgainKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    WCHAR data[32] = {};
    DWORD size = sizeof(data) - sizeof(WCHAR);
    DWORD type = 0;
    const LSTATUS status =
        RegQueryValueExW(key, valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    return status == ERROR_SUCCESS && type == REG_SZ ? std::u16string(data) : std::u16string();
}

void StoreChoice(const std::u16string& valueName, const std::u16string& text)
{
    HKEY key = nullptr;
    // A failed assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, kDontShowAgainKey, &key), ERROR_SUCCESS);
    // The size is in bytes and includes the NUL: "NO" is written as 6 bytes.
    RegSetValueExW(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
}

TEST(MessageBoxTest, RecordsEachBoxAndAnswersItsDefaultButton)
{
    // The default is a position within the button set, not a fixed answer: the second button is
    // Cancel for MB_OKCANCEL but Try Again for MB_CANCELTRYCONTINUE.
    struct Row
    {
        const char* name;
        UINT type;
        int expected;
    } rows[] = {
        {"OK", MB_OK | MB_ICONEXCLAMATION, IDOK},
        {"OK and Cancel", MB_OKCANCEL, IDOK},
        {"OK and Cancel, second default", MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {"Yes and No", MB_YESNO, IDYES},
        {"Yes, No and Cancel, third default", MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {"Cancel, Try Again and Continue, second default", MB_CANCELTRYCONTINUE | MB_DEFBUTTON2, IDTRYAGAIN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", row.type), row.expected);
    }
    const auto records = PlvMessageBoxRecords();
    ASSERT_EQ(records.size(), std::size(rows));
    EXPECT_EQ(records[0].text, u"text");
    EXPECT_EQ(records[0].caption, u"caption");
    EXPECT_EQ(records[0].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_FALSE(records[0].withCheck);
}

TEST(MessageBoxTest, QueuedAnswersComeFirstInOrder)
{
    PlvQueueMessageBoxAnswer(IDNO);
    PlvQueueMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_YESNO), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"x", nullptr, MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, u"x", nullptr, MB_YESNO), IDYES) << "queue used up";
    const auto records = PlvMessageBoxRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].text, u"") << "a null text is recorded as empty";
}

TEST(MessageBoxTest, TheHookActsAsTheUserAndTheObserverSeesEveryAnswer)
{
    const HWND owner = NewWindow();
    ASSERT_NE(owner, nullptr);
    // Queued before the hook is set, to show further down that a hook does not use up queued
    // answers.
    PlvQueueMessageBoxAnswer(IDCANCEL);
    std::vector<std::u16string> seen;
    PlvSetMessageBoxHook([&](const PlvMessageBoxRecord& box) {
        seen.push_back(box.caption + u"|" + box.text);
        // Ends the recursion: the inner box comes back to this same hook, which would otherwise
        // show another one without end.
        if (box.text == u"inner") return PlvMessageBoxAnswer{IDRETRY, false};
        EXPECT_EQ(box.owner, owner);
        // A box shown from inside the hook is answered too (no lock is held).
        EXPECT_EQ(MessageBoxW(nullptr, u"inner", u"", MB_RETRYCANCEL), IDRETRY);
        return PlvMessageBoxAnswer{IDNO, false};
    });
    std::vector<int> answers;
    PlvSetMessageBoxObserver([&](const PlvMessageBoxRecord&, int answer) { answers.push_back(answer); });

    EXPECT_EQ(MessageBoxW(owner, u"Delete?", u"Title", MB_YESNO), IDNO);
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"Title|Delete?", u"|inner"}));
    // The inner box is complete before the outer hook returns, so its answer is observed first,
    // although the hook saw the outer box first.
    EXPECT_EQ(answers, (std::vector<int>{IDRETRY, IDNO}));

    PlvSetMessageBoxHook(nullptr);
    // IDCANCEL is no button of MB_YESNO; a queued answer is passed on without being checked
    // against the set.
    EXPECT_EQ(MessageBoxW(owner, u"x", u"", MB_YESNO), IDCANCEL) << "the hook took no queued answer";
    EXPECT_EQ(MessageBoxW(owner, u"x", u"", MB_YESNO), IDYES) << "then the default button";
}

TEST(MessageBoxTest, ABoxThatCannotBeShownFails)
{
    const HWND gone = NewWindow();
    ASSERT_TRUE(DestroyWindow(gone));
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(MessageBoxW(gone, u"x", u"y", MB_OK), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    // 7 is the first value past MB_CANCELTRYCONTINUE.
    EXPECT_EQ(MessageBoxW(nullptr, u"x", u"y", 7), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MSGBOX_STYLE);
    // The value name is good and nothing is stored for it, so the call gets as far as the owner
    // check. Failure is -1 here, where MessageBoxW answers 0.
    EXPECT_EQ(SHMessageBoxCheckW(gone, u"x", u"y", MB_OK, IDOK, u"Printer"), -1);
    EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"x", u"y", MB_OK, IDOK, u""), -1);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(PlvMessageBoxRecords().empty()) << "nothing was shown";
}

TEST(SHMessageBoxCheckTest, ATickedBoxIsNotShownAgainToThatUser)
{
    // The setting selects whose HKEY_CURRENT_USER is used; switching it below must hide the choice
    // stored here.
    PlvSetSetting("UserName", "alice");
    // Declining with the tick set still counts as a choice; only cancelling or a failed box does
    // not.
    PlvQueueMessageBoxAnswer(IDNO, true);
    EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"Change?", u"Title", MB_YESNO, IDOK, u"PRN-A"), IDNO);
    const auto records = PlvMessageBoxRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].withCheck);
    EXPECT_EQ(records[0].valueName, u"PRN-A");
    EXPECT_EQ(StoredChoice(u"PRN-A"), u"no");

    // IDOK cannot come from the buttons of MB_YESNO, so it shows that the default result was
    // returned. The unchanged count of records confirms that no box appeared.
    EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"Change?", u"Title", MB_YESNO, IDOK, u"PRN-A"), IDOK)
        << "suppressed: the default result without a box";
    EXPECT_EQ(PlvMessageBoxRecords().size(), 1u);
    EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"Change?", u"Title", MB_YESNO, IDOK, u"PRN-B"), IDYES)
        << "another value name is still shown";
    EXPECT_EQ(PlvMessageBoxRecords().size(), 2u);

    PlvSetSetting("UserName", "bob");
    EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"Change?", u"Title", MB_YESNO, IDOK, u"PRN-A"), IDYES)
        << "another user has not ticked it";
    EXPECT_EQ(StoredChoice(u"PRN-A"), u"");
}

TEST(SHMessageBoxCheckTest, WhatIsKeptAndWhatIsRead)
{
    struct Row
    {
        const char* name;
        int button;
        bool checked;
        bool kept;
    } rows[] = {
        {"ticked and confirmed", IDYES, true, true},
        {"ticked and declined", IDNO, true, true},
        {"ticked and cancelled", IDCANCEL, true, false},
        {"not ticked", IDYES, false, false},
        {"a failed box", 0, true, false},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own name, V0 to V4, so a "no" kept by one row cannot suppress the box
        // of the next.
        const std::u16string value = u"V" + std::u16string(1, static_cast<char16_t>(u'0' + n++));
        PlvSetMessageBoxHook([&](const PlvMessageBoxRecord&) {
            return PlvMessageBoxAnswer{row.button, row.checked};
        });
        // The default result 1 matches no row's button, so a box wrongly suppressed would fail
        // here.
        EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"t", u"c", MB_YESNOCANCEL, 1, value.c_str()), row.button);
        EXPECT_EQ(StoredChoice(value), row.kept ? u"no" : u"");
    }
    // With no hook and nothing queued, the boxes below answer IDYES with the check box clear, so
    // showing them stores nothing.
    PlvSetMessageBoxHook(nullptr);

    struct Stored
    {
        const char* name;
        std::u16string text;
        bool suppressed;
    } stored[] = {{"upper case", u"NO", true}, {"yes", u"yes", false}, {"other text", u"never", false}};
    for (const auto& row : stored) {
        SCOPED_TRACE(row.name);
        // Each round overwrites the same value, so the "NO" of the first row does not carry over.
        StoreChoice(u"S", row.text);
        // 42 is no button's id and can only be the default result of a suppressed box.
        EXPECT_EQ(SHMessageBoxCheckW(nullptr, u"t", u"c", MB_YESNO, 42, u"S"), row.suppressed ? 42 : IDYES);
    }
}

} // namespace
