#include "ui/entry/document_event.h"

#include "platform/compstui.h"

namespace Zqpf {

INT HandleDocumentEvent(HANDLE, HDC, INT, ULONG, PVOID, ULONG, PVOID, IPrintCoreHelper*, INT)
{
    return DOCUMENTEVENT_UNSUPPORTED;
}

} // namespace Zqpf
