// A stand-in for the browser library that the protected-mode probe asks. Built twice: with the
// entry point "IEIsProtectedModeProcess" (whose answer the test sets) and without it.

#include "platform/module.h"
#include "platform/types.h"

namespace {
HRESULT g_result = 0;
BOOL g_isProtected = FALSE;
} // namespace

PLV_EXPORT void PlvTestSetProtectedModeAnswer(HRESULT result, BOOL isProtected)
{
    g_result = result;
    g_isProtected = isProtected;
}

#ifdef PLV_IEFRAME_WITH_ENTRY
PLV_EXPORT HRESULT IEIsProtectedModeProcess(BOOL* isProtected)
{
    *isProtected = g_isProtected;
    return g_result;
}
#endif
