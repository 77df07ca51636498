#pragma once
// CADCInfomationControl: the automatic configuration of a printer from its device: the
// installed options, the paper in the trays and a few device settings, read through the outside
// device configuration library that the description's "*DriverADCDLL:" names (in the folder of
// the driver's files), which stands on the package's device-communication library.
//
// A controller lives for one run: its owner makes it over a facade, calls one operation and
// deletes it. A run only changes the settings model; storing the changes is the owner's.
//
// RunForAddress is the run another program asks for through the settings interface: for the
// device at a given network address with a given SNMP community. It sets "NetworkAddress" to
// the address and "CommunityName" to the community (ANSI in, UTF-8 in the model), runs the
// configuration quietly, and then keeps the address the library reports and marks the four
// capability caches changed ("CapsOtherChanged", "CapsPapersChanged", "CapsInputBinsChanged",
// "CapsExtentChanged" "On") on success, or puts the former "NetworkAddress" back on failure;
// "CommunityName" is always put back. Its answer is the run's: 0 success, 8 the device was
// accepted with the library's second success code (nothing applied), 1 the library could not
// be prepared, loaded or bound or no device could be opened, any other value the failure code
// of the library call that failed.
//
// Execute is the run of the sheets: mode 1 from the installable-options dialog, mode 3 while a
// sheet is prepared. On success it marks the four capability caches changed; it sets the
// bidirectional-communication feature that "pfsst_FeatureSet" names ("BiDirectionalCommunication"
// or "GetTrayInfomation"; no feature for other sets) to "On" after success or the second success
// code 8 and to "Off" after any other failure, and stores the plug-in text 30107 (success) or
// 30108 (failure) in the wide feature "ADCResult".
//
// The configuration library is not part of this package and the binding to it comes with the
// property sheets: until then every run answers 1, as a run does whose library cannot be bound.
// SetRunHookForTest stands in for the library's run (tests only).

#include "platform/types.h"

#include <string>

namespace Zqpf {

class IDataMgr;

class CADCInfomationControl
{
public:
    // The library's run for `address` and `community`: its result code, and in *reported the
    // address the library reports for the selected device.
    using RunHook = INT32 (*)(const std::string& address, const std::string& community,
                              std::string* reported);

    // `owner` may be null (no messages); `dataMgr` is borrowed for the controller's life.
    CADCInfomationControl(HWND owner, IDataMgr* dataMgr);
    ~CADCInfomationControl();
    CADCInfomationControl(const CADCInfomationControl&) = delete;
    CADCInfomationControl& operator=(const CADCInfomationControl&) = delete;

    // See above. `address` and `community` are ANSI texts.
    INT32 RunForAddress(const std::string& address, const std::string& community);

    // The sheets' run of `mode` (see above); `text` (may be null) receives the result text that
    // went into "ADCResult". The run's answer.
    INT32 Execute(INT mode, std::u16string* text);

    // Tests: the run's stand-in for every controller of the process (null: none).
    static void SetRunHookForTest(RunHook hook);

private:
    // The library's run; the reported address into *address.
    INT32 RunLibrary(std::string* address);

    [[maybe_unused]] HWND m_owner; // owner of the library's messages, with the binding
    IDataMgr* m_dataMgr;
    std::string m_community;                         // ANSI, as the library takes it
    [[maybe_unused]] bool m_explicitRequest = false; // set only while RunForAddress runs
};

} // namespace Zqpf
