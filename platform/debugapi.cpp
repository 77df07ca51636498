/*
 * Writes debug text to stderr, asking the setting anew on each call with non-null text; wide text
 * becomes UTF-8 first, and no newline is added.
 */
#include "platform/debugapi.h"

#include "platform/settings.h"
#include "platform/utf.h"

#include <cstdio>
#include <string>

void OutputDebugStringA(LPCSTR text)
{
    if (!text || PlvGetSettingDword("DebugOutput", 0) != 1) return;
    std::fputs(text, stderr);
}

void OutputDebugStringW(LPCWSTR text)
{
    if (!text || PlvGetSettingDword("DebugOutput", 0) != 1) return;
    std::fputs(PlvUtf16ToUtf8(text).c_str(), stderr);
}
