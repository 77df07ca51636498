#include "ui/entry/sheet_parts.h"

#include "ui/docevent/docprop/CDocPropFile.h"

namespace Zqpf {

void RegisterSheetParts()
{
    RegisterDocPropFileSweeper();
}

} // namespace Zqpf
