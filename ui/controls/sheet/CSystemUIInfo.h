#pragma once
// What a property sheet of the UI plug-in knows of the printer and of how it was opened
// (CSystemUIInfo), and the same for a dialog opened outside a sheet (CPrintingUIInfo). The sheet,
// its tabs, dialogs and every control read it: the printer, the right to change settings, the
// sheet's kind and the help file. One UI thread.

#include "platform/compstui.h"
#include "platform/types.h"

#include <string>

namespace Zqpf {

class CSystemUIInfo
{
public:
    static constexpr INT kDocumentSheet = 1;
    static constexpr INT kDeviceSheet = 2;
    static constexpr INT kUnknownInvocation = 10;

    // A sheet's: the printer, its name and the right to change from the parameter block (may be
    // null: no printer, may change).
    CSystemUIInfo(HANDLE sheet, const OEMUIPSPARAM* block, PFNCOMPROPSHEET function, INT kind);
    virtual ~CSystemUIInfo();

    // The printer driver's first dependent ".chm" file; false without one.
    virtual bool GetHelpFile(std::u16string& path);
    // How the sheet was opened, classified once (see GetUIInvocationType): 0 printer properties,
    // 1 printing defaults, 2 printing preferences, 3 document properties of an application, 4 no
    // parameter block. `detail` (may be null) receives the classification's second answer.
    INT GetInvocationType(HWND window, INT* detail);

    HANDLE printer = nullptr;
    std::u16string printerName;
    bool canChange = true;
    INT invocationType = kUnknownInvocation;
    INT invocationDetail = 0;
    INT sheetKind;
    HANDLE sheetHandle;
    // The window of the sheet's first page, once the session is prepared.
    HWND sheetWindow = nullptr;
    OEMUIPSPARAM block{};
    PFNCOMPROPSHEET sheetFunction;
    bool hasBlock;
};

// For a dialog opened outside a sheet: document kind, no parameter block, the printer's name
// from its level-4 information, may change.
class CPrintingUIInfo : public CSystemUIInfo
{
public:
    explicit CPrintingUIInfo(HANDLE printer);
};

} // namespace Zqpf
