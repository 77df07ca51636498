#pragma once
// The active window of the calling thread's input queue.
//
// The headless window system has no input queue that activates windows yet, so no window is
// ever active: GetActiveWindow answers null (ERROR_SUCCESS), and a message box shown with it as
// owner has no owner, as on the system when the caller has no active window.

#include "platform/types.h"

HWND GetActiveWindow();
