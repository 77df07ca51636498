/*
 * Gathers, when a property sheet opens, the printer, its name, the right to change settings and a
 * copy of the parameter block, and answers later questions from them. The help file is looked up
 * on each request, while the invocation type is classified on the first request and then kept
 * together with its detail. A dialog without a sheet runs the same constructor with null arguments
 * and fills in the printer afterwards.
 */
#include "ui/controls/sheet/CSystemUIInfo.h"

#include "framework/foundation/CDriverInfo.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/system_probes.h"

#include "platform/devmode.h"

namespace Zqpf {

namespace {

// The classifier's mode of a sheet (see GetUIInvocationType).
int ClassifierMode(const CSystemUIInfo& info)
{
    // Tested first, because without a block the zeroed dwFlags would read as mode 2 on a document
    // sheet.
    if (!info.hasBlock) return 3;
    if (info.sheetKind == CSystemUIInfo::kDeviceSheet) return 0;
    return (info.block.dwFlags & DM_USER_DEFAULT) ? 1 : 2;
}

} // namespace

CSystemUIInfo::CSystemUIInfo(HANDLE sheet, const OEMUIPSPARAM* parameters, PFNCOMPROPSHEET function, INT kind)
    : sheetKind(kind), sheetHandle(sheet), sheetFunction(function), hasBlock(parameters != nullptr)
{
    if (!parameters) return;
    block = *parameters;
    printer = parameters->hPrinter;
    if (parameters->pPrinterName) printerName = parameters->pPrinterName;
    // Each kind of sheet reports a missing right through its own flag.
    const DWORD noPermission = kind == kDocumentSheet ? DM_NOPERMISSION : DPS_NOPERMISSION;
    canChange = (parameters->dwFlags & noPermission) == 0;
}

CSystemUIInfo::~CSystemUIInfo() = default;

bool CSystemUIInfo::GetHelpFile(std::u16string& path)
{
    std::u16string file = GetDependentFileByExt(printer, u".chm");
    if (file.empty()) return false;
    path = std::move(file);
    return true;
}

INT CSystemUIInfo::GetInvocationType(HWND window, INT* detail)
{
    if (invocationType == kUnknownInvocation) {
        const std::u16string driver = GetDriverName(printer);
        int match = 0;
        invocationType = GetUIInvocationType(window, driver.empty() ? nullptr : driver.c_str(),
                                             ClassifierMode(*this), &match);
        invocationDetail = match;
    }
    if (detail) *detail = invocationDetail;
    return invocationType;
}

CPrintingUIInfo::CPrintingUIInfo(HANDLE printerHandle)
    : CSystemUIInfo(nullptr, nullptr, nullptr, kDocumentSheet)
{
    printer = printerHandle;
    CPrinterInfo info(printerHandle, 4);
    if (info.Update() && info.GetInfo4() && info.GetInfo4()->pPrinterName)
        printerName = info.GetInfo4()->pPrinterName;
    canChange = true;
}

} // namespace Zqpf
