#pragma once
// CADCInfomationControl: the automatic configuration of a printer from its device: the
// installed options, the paper in the trays and a few device settings, read through the outside
// device configuration library (adc_binding.h) and written into the settings model.
//
// A controller lives for one run: its owner makes it over a facade, calls one operation and
// destroys it (it is never destroyed through a base: there is no virtual destructor). A run
// only changes the settings model; storing the changes is the owner's.
//
// Modes: 1 interactive (the "Get printer information" button, the bidirectional-communication
// radio group: ExecuteAndReport), 2 the device's address only (the printer-status button),
// 3 quiet (a display setting up its controls, and RunForAddress).
//
// Results: 0 success; 8 the library accepted the device with its second success code and
// nothing is applied; 1 the library could not be prepared, loaded or bound, no device could
// be opened, or applying failed (a setting the administrator fixed, message 116); any other
// value the failure code of the library call that failed.
//
// The library is found only in the folder of the driver's files, by the bare file name of the
// description's "*DriverADCDLL:" (any other value finds no library). A failed run never empties
// "NetworkAddress": the address the user configured stays, and the report tells the failure.
// Device texts are outside input: a string answer is read within its 256 bytes, a tray record's
// names within 63, and "NetworkAddress" takes only an address (printable ASCII without blanks).

#include "framework/ddm/deviceconfig/adc_binding.h"

#include "platform/types.h"

#include <list>
#include <map>
#include <string>

namespace Zqpf {

class IDataMgr;

class CADCInfomationControl final
{
public:
    // `owner` may be null (no messages); `dataMgr` is borrowed for the controller's life.
    CADCInfomationControl(HWND owner, IDataMgr* dataMgr);
    ~CADCInfomationControl();
    CADCInfomationControl(const CADCInfomationControl&) = delete;
    CADCInfomationControl& operator=(const CADCInfomationControl&) = delete;

    // One run in `mode`; `address` (may be null) receives the address the device reports
    // whenever the address step ran. The run's result.
    virtual INT32 Execute(WORD mode, std::string* address);
    // Execute in mode 1, then the report: the four "Caps...Changed" variables "On" after
    // success, the tray-information feature "On" (0 or 8) or "Off", "ADCResult" text 30107
    // (success) or 30108.
    virtual INT32 ExecuteAndReport(std::string* address);
    // The address step of Execute for the open step's `openResult`; false: stop the run.
    virtual bool ReadDeviceAddress(INT32 openResult);
    // Reads the device's answers, checks them against fixed features and applies them.
    virtual bool ApplyDeviceSettings();

    // The run another program asks for through the settings interface: quiet, for the device
    // at `address` (ANSI) with `community` (ANSI). On success the address the library reports
    // stays in "NetworkAddress" and the four caches are marked changed; otherwise the former
    // address comes back. "CommunityName" always comes back.
    INT32 RunForAddress(const std::string& address, const std::string& community);

    // The answers gathered (feature to option), for the rules' tests.
    const std::map<std::string, std::string>& GetAnswers() const { return m_answers; }

private:

    bool PrepareParameters();
    bool ReadPrinterInfo();
    INT32 OpenAndSelectDevice();
    void CloseDevice();

    // Device answers, each counted only when its call answers 0 or 8.
    bool AnswerBoolean(const char* key, WORD index, bool& value);
    bool AnswerInteger(const char* key, WORD index, INT32& value);
    bool AnswerString(const char* key, WORD index, std::string& value, INT32* result = nullptr);

    // The rules that turn answers into options (into m_answers).
    void MapInstallableOptions(const std::list<std::string>& names);
    std::string GetBooleanText(const char* key, WORD index);
    void MapBooleanFeature(const char* feature, const char* key);
    void MapRomVersion();
    DWORD GetRomLimit(const std::string& option);
    void MapInstalledMemory();
    void MapTrayComposition();
    std::string GetTrayCabinetOption();
    void MapTrayCompositionPatternB();
    void MapHcfTray();
    void MapHcfTrayPatternB();
    void MapFinisher();
    void MapTopTrayOffset();
    void MapPunch();
    void MapMaxBookletNumber();
    void MapNormalPaperCreepSize();
    void MapThickPaperCreepSize();
    void MapCreepSize(const char* feature, const char* key);
    void MapDualColorPrint();
    void MapDiffusionValues();
    std::string FeatureDefault(const std::string& feature);
    // The options of "TrayComposition" that no rule hides.
    std::list<std::string> TrayCandidates();

    // The paper in each tray (variable name to text).
    HRESULT ReadTrayPaper(std::map<std::string, std::string>& out);
    void ClearCustomPaperNames();
    std::string FindPaperSizeOption(INT32 width, INT32 length, INT32 medium);
    std::string FindPaperTypeOption(const std::string& typeName);
    std::string FindPaperColorOption(const std::string& colorName);
    bool FindOptionByDeviceName(const std::string& feature, const std::string& deviceName, std::string& option);
    bool IsOptionHidden(const std::string& feature, const std::string& option);
    void SetCustomName(const std::string& option, const std::string& custom);

    IDataMgr* m_dataMgr;
    ADC_HANDLE m_device = nullptr;
    HWND m_owner;
    WORD m_languageId = 0;
    WORD m_mode = 0;
    std::string m_deviceLibrary;   // "*DeviceDLL:"
    std::string m_objectId;        // "*SysObjectID:"
    std::string m_libraryPath;     // the configuration library's full path
    std::string m_resourceLibrary; // "*AddResoDLL:"
    std::string m_driverName;
    std::string m_portName;
    std::string m_networkAddress;
    std::string m_community; // ANSI, as the library takes it
    std::map<std::string, std::string> m_answers;
    INT32 m_trayCountExStatus = 1;
    INT32 m_trayCountStatus = 1;
    DWORD m_trayCount = 0;
    DWORD m_patternB = 0;
    bool m_explicitRequest = false;
};

// Packs "major.minor.revision" (each a leading decimal number; missing parts 0) as major << 16
// | minor << 8 | revision; 0 for a text of 32 characters or more or a part that does not fit
// (16 bits for the major part, 8 for the others).
DWORD ParseVersionText(const std::string& text);

} // namespace Zqpf
