#pragma once
// CNqdHandler: the driver's side of the outside document-marking library
// (framework/foundation/document_marking.h), which embeds marks into printed pages and keeps
// settings of its own.
//
// The handler tells whether marking is offered for the printer, shows the library's dialog,
// asks whether the driver's settings conflict with the library's when a property page is
// applied, and asks how many outputs a job makes. The library learns the driver's settings as
// a list of identifier records: it names the identifiers it wants (interface identifiers,
// translated with TranslateDdmId), and the handler reads each value through its own adapter
// list over the handler's device model (not a DEVMODE: the model's current settings), made once
// per handler in a fixed order, so that an identifier two adapters serve is read by the first:
//   1. the marking library's own paper sizes (CDdmAdpt_PaperSizeForNQD,
//      CDdmAdpt_OutputPaperSizeForNQD), which thus win 8 and 262;
//   2. the settings the description declares (CDdmAdapter_SimpleMap);
//   3. the built-in adapters of every printer (offset stacking ... gamma correction);
//   4. the tray module (CDdmAdpt_TrayModuleSelect_Kisyu for the model groups that have it);
//   5. trays, densities, custom forms, stamp scale, page composition, mixed orientation, the
//      perfect-binding sizes;
//   6. by the printer language ("PDLKind"), as the settings-interface registry chooses them.
//
// A read that fails ends the filling: the line "Fail to access iZKV Devmode from NQD.
// a_wFuncID = " with the adapter identifier in four hexadecimal digits goes to the debugger,
// that record and the ones after it keep the value 0, and the library still gets the records.
//
// The library is loaded for each operation and released on every path after it was loaded;
// nothing of it outlives a call. A missing library, entry or handle never throws: the answers
// say it (2, -1, false). The handler runs on its caller's thread (a property sheet's or the
// printing application's) and takes no lock. The printer and the model are borrowed.

#include "framework/ddm/CDdmAdapter.h"

#include "platform/types.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zqpf {

class CDdmFeature;
class CDeviceModelMgr;

// One identifier and its value, as the library takes them.
struct CNqdIdRecord
{
    UINT32 size = 12;
    INT32 value = 0;
    WORD id = 0; // written by the library
    WORD reserved = 0;
};
static_assert(sizeof(CNqdIdRecord) == 12);
static_assert(offsetof(CNqdIdRecord, value) == 4);
static_assert(offsetof(CNqdIdRecord, id) == 8);

// The most records the handler makes: one for each identifier there is.
inline constexpr int kMaxNqdIdRecords = 0xFFFF;

class CNqdHandler
{
public:
    CNqdHandler(HANDLE printer, CDeviceModelMgr* model);
    CNqdHandler(const CNqdHandler&) = delete;
    CNqdHandler& operator=(const CNqdHandler&) = delete;
    // Releases the records, the adapters and the declared settings.
    virtual ~CNqdHandler();

    // True when the description's "*CapSupport_ENABLE_NQD_INTERACTION:" is "True", the library
    // is installed and the printer's driver is one the library serves (tested in that order).
    virtual bool IsInteractionEnabled();
    // The library's dialog over `owner`: its result, 2 when it could not be shown. A result of 1
    // sets "Quenlia" to "On" or "Off" as the dialog says and replaces the printer's marking
    // settings block with the dialog's.
    virtual int DisplaySettingsUI(HWND owner);
    // The library's conflict check of the driver's settings with its block: its answer (0 a
    // conflict); 1 when the printer has no marking settings (an empty block, not asked); -1
    // when the library cannot be used.
    virtual int CheckConflict(HWND owner);
    // The number of outputs of a job, from the printer's marking settings block and the job's
    // marking data: true with *count set, false when the library cannot tell.
    virtual bool GetOutputCount(const std::vector<BYTE>& settings, const std::vector<BYTE>& jobData, int* count);

    // The steps.
    // Keeps the printer's driver name (ANSI) and asks whether the library serves it.
    bool IsPrinterRegistered();
    // Loads the library for the printer: its name (printer information level 4), the driver
    // name kept by IsPrinterRegistered (empty before it), the language ("VORLA" for "KVL",
    // "PCLXL" for "PCL"; other languages none) and the model code (string 8308 of the
    // description's string library). The handle, or null.
    HANDLE OpenMarkingLibrary();
    // Fills the identifier records the library asks for (see above); true.
    bool PrepareIdRecords(HANDLE library);
    // Makes the adapter list once.
    void BuildAdapterList();
    // Appends `adapter` and enters each identifier it lists (not 0) that no adapter has yet.
    void AddAdapter(std::unique_ptr<CDdmAdapter> adapter);

    const std::vector<CNqdIdRecord>& GetIdRecords() const { return m_records; }
    const std::vector<std::unique_ptr<CDdmAdapter>>& GetAdapters() const { return m_adapters; }
    // The adapter that serves `id` in the list, or null.
    CDdmAdapter* FindAdapter(WORD id) const;
    const std::string& GetDriverName() const { return m_driverName; }
    const std::string& GetPrinterName() const { return m_printerName; }

private:
    HANDLE m_printer;
    std::vector<CNqdIdRecord> m_records;
    CDeviceModelMgr* m_model;
    std::vector<std::unique_ptr<CDdmAdapter>> m_adapters;
    std::unordered_map<WORD, CDdmAdapter*> m_byId;
    std::unique_ptr<CDdmFeature> m_declared;
    std::string m_driverName;
    std::string m_printerName;
};

} // namespace Zqpf
