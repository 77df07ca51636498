/*
 * Writes each message box that the platform reports, with its answer, to standard output, and
 * keeps it for later queries. PrintMessageBoxes must run first: it registers Print as the
 * observer, and Print alone changes the count and the last text that the accessors read.
 */
#include "host/message_boxes.h"

#include "platform/message_box.h"
#include "platform/utf.h"

#include <cstdio>
#include <string>

namespace plvhost {

namespace {

std::string g_last;
unsigned g_count = 0;

void Print(const PlvMessageBoxRecord& box, int answer)
{
    g_last = "message box \"" + PlvUtf16ToUtf8(box.caption) + "\": " + MessageBoxText(box);
    // Line feeds become spaces, so the kept text stays on one line while the printed one keeps its
    // breaks.
    for (char& c : g_last)
        if (c == '\n') c = ' ';
    ++g_count;
    std::printf("Message box \"%s\"%s:\n%s\nAnswer: %s\n", PlvUtf16ToUtf8(box.caption).c_str(),
                box.withCheck ? " (with \"Don't show again\")" : "", MessageBoxText(box).c_str(),
                ButtonName(answer));
    // Flushed at once, so the box keeps its place before later error output even when stdout is a
    // buffered pipe.
    std::fflush(stdout);
}

} // namespace

const char* ButtonName(int answer)
{
    switch (answer) {
    case IDOK:
        return "OK";
    case IDCANCEL:
        return "Cancel";
    case IDABORT:
        return "Abort";
    case IDRETRY:
        return "Retry";
    case IDIGNORE:
        return "Ignore";
    case IDYES:
        return "Yes";
    case IDNO:
        return "No";
    case IDTRYAGAIN:
        return "Try Again";
    case IDCONTINUE:
        return "Continue";
    // MessageBox returns 0 on failure; other unlisted answers land here too.
    default:
        return "none (the box failed)";
    }
}

std::string MessageBoxText(const PlvMessageBoxRecord& box)
{
    std::string text;
    bool afterCr = false;
    // A CR becomes a line feed and an LF right after it is dropped: "a\r\nb\rc\n" gives "a\nb\nc"
    // once the trailing break is trimmed.
    for (char c : PlvUtf16ToUtf8(box.text)) {
        if (!(c == '\n' && afterCr)) text.push_back(c == '\r' ? '\n' : c);
        afterCr = c == '\r';
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

void PrintMessageBoxes()
{
    PlvSetMessageBoxObserver(Print);
}

unsigned MessageBoxesShown()
{
    return g_count;
}

// Empty before the first box; the reference is to the shared string, so copy it to keep it past
// the next box.
const std::string& LastMessageBox()
{
    return g_last;
}

} // namespace plvhost
