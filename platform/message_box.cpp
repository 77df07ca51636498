#include "platform/message_box.h"

#include "platform/reset.h"

#include <deque>
#include <mutex>

namespace {

struct CMessageBoxes
{
    std::mutex lock;
    std::vector<PlvMessageBoxRecord> records;
    std::deque<int> answers;
};

CMessageBoxes& Boxes()
{
    static CMessageBoxes boxes;
    return boxes;
}

const bool kRegistered = (PlvAddResetHook([] {
                              CMessageBoxes& boxes = Boxes();
                              std::lock_guard guard(boxes.lock);
                              boxes.records.clear();
                              boxes.answers.clear();
                          }),
                          true);

// The button a user would take by pressing Enter.
int DefaultAnswer(UINT type)
{
    static constexpr int kButtons[][3] = {
        {IDOK, IDOK, IDOK},      {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
    };
    const UINT set = type & 0xF;
    const UINT button = (type >> 8) & 0xF;
    if (set >= std::size(kButtons)) return IDOK;
    return kButtons[set][button < 3 ? button : 0];
}

} // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    try {
        CMessageBoxes& boxes = Boxes();
        std::lock_guard guard(boxes.lock);
        boxes.records.push_back({owner, text ? text : u"", caption ? caption : u"", type});
        if (!boxes.answers.empty()) {
            const int answer = boxes.answers.front();
            boxes.answers.pop_front();
            return answer;
        }
        return DefaultAnswer(type);
    } catch (...) {
        return 0;
    }
}

std::vector<PlvMessageBoxRecord> PlvMessageBoxRecords()
{
    CMessageBoxes& boxes = Boxes();
    std::lock_guard guard(boxes.lock);
    return boxes.records;
}

void PlvQueueMessageBoxAnswer(int answer)
{
    CMessageBoxes& boxes = Boxes();
    std::lock_guard guard(boxes.lock);
    boxes.answers.push_back(answer);
}
