// The configuration module of a test driver family: the document properties that the printer's
// DEVMODE gives (the family has no settings of its own to merge), and the printer data the
// family keeps under the value "UpgradedPrinterData" when a printer has one. Its string 32766
// names the family's access library.
#include "platform/document_properties.h"
#include "platform/errors.h"
#include "platform/module.h"
#include "platform/spooler.h"

#include <cstring>
#include <vector>

PLV_EXPORT LONG DrvDocumentPropertySheets(void* sheet, LPARAM lParam)
{
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
    if (sheet || !header) return -1;
    DWORD needed = 0;
    GetPrinterW(header->hPrinter, 2, nullptr, 0, &needed);
    if (needed == 0) return -1;
    std::vector<BYTE> info(needed, 0);
    if (!GetPrinterW(header->hPrinter, 2, info.data(), needed, &needed)) return -1;
    const DEVMODEW* devmode = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pDevMode;
    if (!devmode) return -1;
    const LONG size = LONG(devmode->dmSize) + devmode->dmDriverExtra;
    if (header->fMode == 0) return size;
    if (!header->pdmOut || header->cbOut < DWORD(size)) return -1;
    std::memcpy(header->pdmOut, devmode, size_t(size));
    return 1;
}

PLV_EXPORT DWORD GetUpgradedPrinterData(HANDLE printer, BYTE* buffer, DWORD* size, DWORD)
{
    DWORD type = 0, needed = 0;
    DWORD err = GetPrinterDataW(printer, u"UpgradedPrinterData", &type, nullptr, 0, &needed);
    if (err != ERROR_MORE_DATA && err != ERROR_SUCCESS) return err;
    if (!buffer || *size < needed) {
        *size = needed;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    return GetPrinterDataW(printer, u"UpgradedPrinterData", &type, buffer, *size, size);
}
