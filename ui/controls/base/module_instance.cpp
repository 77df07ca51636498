/*
 * Finds the module by an address inside it, so code linked into a DLL gets that DLL, not the
 * program.
 */
#include "ui/controls/base/module_instance.h"

#include "platform/module.h"

namespace Zqpf {

HINSTANCE ControlsModule()
{
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ControlsModule), &self);
    return self;
}

} // namespace Zqpf
