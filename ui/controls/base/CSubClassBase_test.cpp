#include "ui/controls/base/CSubClassBase.h"

#include "platform/testhelpers/control_host.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records what reaches it and eats WM_USER + 7, as a control's subclass handles its messages.
class CProbe final : public Zqpf::CSubClassBase
{
public:
    explicit CProbe(std::vector<std::string>* log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~CProbe() = default;

    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_USER + 7 || message == WM_DESTROY || message == WM_SETTEXT)
            m_log->push_back(m_name + ":" + std::to_string(message));
        if (message == WM_USER + 7) return 77;
        return CSubClassBase::WindowProc(window, message, wParam, lParam);
    }

private:
    std::vector<std::string>* m_log;
    std::string m_name;
};

std::u16string TextOf(HWND window)
{
    WCHAR text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
}

TEST(ControlsSubClassTest, MessagesReachTheObjectThenTheWindowsOwnProcedure)
{
    plvtest::CControlHost host;
    const HWND edit = host.Child(u"Edit", u"", 0, 10, 10, 100, 20, 101);
    std::vector<std::string> log;
    auto probe = std::make_unique<CProbe>(&log, "probe");
    EXPECT_FALSE(probe->SubclassWindow(nullptr));
    ASSERT_TRUE(probe->SubclassWindow(edit));
    EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&Zqpf::SubClassWindowProc));
    EXPECT_EQ(GetPropW(edit, u"ZqpfSubClassInfo"), probe.get());

    EXPECT_EQ(SendMessageW(edit, WM_USER + 7, 0, 0), 77);
    SetWindowTextW(edit, u"typed");
    EXPECT_EQ(TextOf(edit), u"typed") << "the edit's own procedure still keeps its text";
    EXPECT_EQ(log, (std::vector<std::string>{"probe:1031", "probe:12"}));

    // Destroyed: the object sees WM_DESTROY, then the window gets its procedure back.
    log.clear();
    DestroyWindow(edit);
    EXPECT_EQ(log, (std::vector<std::string>{"probe:2"}));
    EXPECT_EQ(probe->Window(), nullptr);
}

TEST(ControlsSubClassTest, ASecondSubclassingKeepsTheWindowsClassAndTheObjectsGoInAnyOrder)
{
    plvtest::CControlHost host;
    const HWND edit = host.Child(u"Edit", u"", 0, 10, 10, 100, 20, 101);
    const LONG_PTR own = GetWindowLongPtrW(edit, GWLP_WNDPROC);
    std::vector<std::string> log;
    auto first = std::make_unique<CProbe>(&log, "first");
    auto second = std::make_unique<CProbe>(&log, "second");
    ASSERT_TRUE(first->SubclassWindow(edit));
    ASSERT_TRUE(second->SubclassWindow(edit));
    EXPECT_EQ(second->PreviousProc(), first->PreviousProc()) << "the edit's own procedure, not the shared one";

    SetWindowTextW(edit, u"still an edit");
    EXPECT_EQ(TextOf(edit), u"still an edit");
    EXPECT_EQ(log, (std::vector<std::string>{"second:12"}));

    // The earlier object goes first: the window stays the later one's.
    first.reset();
    EXPECT_EQ(GetPropW(edit, u"ZqpfSubClassInfo"), second.get());
    // The later one goes while the window lives: the window is given back whole.
    second.reset();
    EXPECT_EQ(GetPropW(edit, u"ZqpfSubClassInfo"), nullptr);
    EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), own);
    log.clear();
    EXPECT_EQ(SendMessageW(edit, WM_USER + 7, 0, 0), 0) << "no object answers any more";
    EXPECT_TRUE(log.empty());

    // A window whose property was removed by someone else falls back to the default procedure.
    const HWND other = host.Child(u"Edit", u"", 0, 10, 40, 100, 20, 102);
    CProbe third(&log, "third");
    ASSERT_TRUE(third.SubclassWindow(other));
    RemovePropW(other, u"ZqpfSubClassInfo");
    EXPECT_EQ(SendMessageW(other, WM_USER + 7, 0, 0), 0);
    EXPECT_TRUE(log.empty());
}

} // namespace
