#pragma once
// What a print-time step that shows a message needs: a data manager over the event's settings
// model with a layout handler and a resource handler of the printer's description, the names of
// the description's string libraries and the owner window (the calling thread's active window,
// else the foreground window). Made for one step and dropped after it.

#include "framework/model/manager/CDataMgr.h"

#include "platform/types.h"
#include "platform/window.h"

#include <memory>
#include <string>

namespace Zqpf {

class CDeviceDescription_PlugIn;
class CLayoutHandler;
class CResourceHandler;
class IDeviceModelMgr;

class CPrintTimeContext
{
public:
    // Over `model` and `description` (both borrowed; the description may be null: then no
    // layout or resource handler is made and messages find no texts).
    CPrintTimeContext(IDeviceModelMgr* model, CDeviceDescription_PlugIn* description);
    ~CPrintTimeContext();
    CPrintTimeContext(const CPrintTimeContext&) = delete;
    CPrintTimeContext& operator=(const CPrintTimeContext&) = delete;

    CDataMgr& DataManager() { return m_data; }
    const std::u16string& StringLibraries() const { return m_strings; }
    HWND Owner() const { return m_owner; }
    CResourceHandler* Resources() const { return m_resources.get(); }

private:
    CDataMgr m_data;
    std::unique_ptr<CLayoutHandler> m_layout;
    std::unique_ptr<CResourceHandler> m_resources;
    std::u16string m_strings;
    HWND m_owner = nullptr;
};

// The owner of print-time messages: the calling thread's active window, else the foreground one.
HWND PrintTimeOwnerWindow();

} // namespace Zqpf
