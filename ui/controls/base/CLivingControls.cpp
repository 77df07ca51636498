#include "ui/controls/base/CLivingControls.h"

#include "platform/gdi.h"

#include <mutex>

namespace Zqpf {

namespace {

struct CShared
{
    std::mutex lock;
    LONG count = 0;
    HFONT bold = nullptr;
};

// Made before any control and never destroyed (it holds nothing to destroy), so it outlives
// every control at process exit; and nothing of it stays allocated when the plug-in's module is
// unloaded.
constinit CShared g_shared;

CShared& Shared()
{
    return g_shared;
}

} // namespace

void CLivingControls::Enter()
{
    CShared& s = Shared();
    std::lock_guard guard(s.lock);
    ++s.count;
}

void CLivingControls::Leave()
{
    CShared& s = Shared();
    std::lock_guard guard(s.lock);
    if (s.count > 0 && --s.count == 0 && s.bold) {
        DeleteObject(s.bold);
        s.bold = nullptr;
    }
}

LONG CLivingControls::Count()
{
    CShared& s = Shared();
    std::lock_guard guard(s.lock);
    return s.count;
}

HFONT CLivingControls::BoldFont(HFONT like)
{
    CShared& s = Shared();
    std::lock_guard guard(s.lock);
    if (!s.bold) {
        LOGFONTW font{};
        if (!like || GetObjectW(like, sizeof font, &font) != sizeof font) return nullptr;
        font.lfWeight = FW_BOLD;
        s.bold = CreateFontIndirectW(&font);
    }
    return s.bold;
}

} // namespace Zqpf
