#pragma once
// The adapters of the job's layout, type and finishing settings, each over one or two features
// of the DEVMODE given (the model's own settings without one).
//
//   CDdmAdpt_NupType           264        "MultipleUp" and "ImageOrder": 0 one page per sheet;
//                                         1 and 2 several pages (2 in converse order); with two
//                                         pages 3 to 6 the order "Regular_Horz", "Regular_Vert",
//                                         "Converse_Horz" and any other. A write sets the order
//                                         only, never the pages per sheet. Listed while the
//                                         printer language is not "PS", or "PS" on "WindowsVista".
//   CDdmAdpt_PrintType         334, 336   "JobType": 334 the kind (0 normal, 1 secure, 2 sample,
//                                         3 to the mailbox, 4 delayed, 5 fax), 336 = 1 a form job
//   CDdmAdpt_PunchHoleSetting  445        "PunchHoleInMenu": 0 "2Hole" ("None" reads 0 too), 1
//                                         "4Hole", 2 "3Hole", 3 a coil punch (with tabs while
//                                         setting 1360 is set)
//   CDdmAdpt_MixStaple         342        "StapleInMenu" while "EnableMixSizePrint" is "True":
//                                         0 off, 1 "Staple1", 2 any other
//   CDdmAdpt_MixPunch          343        1 while mixed sizes are on and "PunchHoleInMenu" is
//                                         not "None"; read only
//   CDdmAdpt_UseTabCoatPaper   1360       1 while "PunchHoleInMenu" is "CoilPunchTab"
//   CDdmAdpt_DelayedPrintTime  451, 452   "DelayedPrintTime", a number holding the hour in bits
//                                         8 to 15 and the minute in bits 0 to 7: 451 the hour,
//                                         452 the minute; a write keeps the other part
//   CDdmAdpt_PageComposeType   321        "PageLayout": 0 "None", 1 "Poster", 2 "Booklet" (with
//                                         "BookletLayout" "On" for a booklet, else "Off")
//   CDdmAdpt_MixPageOrientation 328       "MixPageOrientation": 1 "Portrait", 2 "Landscape" (0 on
//                                         an inverting model, CDdmAdapter::IsInvertingModel)
// "Result dropped" below: the write's own failure is not reported (S_OK).

#include "framework/ddm/CDdmAdapter.h"

namespace Zqpf {

// Values 0 to 6. A write of a value outside them fails (E_FAIL); result dropped.
class CDdmAdpt_NupType : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

// An option or value outside the tables fails (E_FAIL); 336 = 0 changes nothing; result
// dropped. 334 offers 5 only when "JobType" has "Fax".
class CDdmAdpt_PrintType : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

// Values offered 0, 2, 1 (3 is not offered); result dropped.
class CDdmAdpt_PunchHoleSetting : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

// Reads always succeed (0 when a feature cannot be read). A write of 1 or 2 staples, of any
// other value "Off"; result dropped.
class CDdmAdpt_MixStaple : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

class CDdmAdpt_MixPunch : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

// A write of 1 selects "CoilPunchTab"; of another value, "CoilPunch" while the tabs are on,
// else nothing changes.
class CDdmAdpt_UseTabCoatPaper : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

// Another identifier reads S_OK with the value untouched and writes the number unchanged.
class CDdmAdpt_DelayedPrintTime : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
};

// Get: another "PageLayout" option reads 0; unreadable: E_FAIL. Set: 1 (a poster) fails under
// the model's "PDLKind" "PS" (or an unreadable one) and writes nothing; 2 writes a booklet; any
// other value none. "BookletLayout" is written first and stays when "PageLayout" then fails; the
// answer is the "PageLayout" write's. Values 0, 2, and 1 under the model's "PDLKind" "KVL".
class CDdmAdpt_PageComposeType : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

// Get: an unreadable option fails; any option but "Landscape" reads 1. Set: any value but the
// landscape one writes "Portrait". Values by the description's "*ModelID:": 0, 1 on an inverting
// model group, else 2, 1; none without the attribute.
class CDdmAdpt_MixPageOrientation : public CDdmAdapter
{
public:
    using CDdmAdapter::CDdmAdapter;
    HRESULT SetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT value) override;
    HRESULT GetIntValue(DEVMODEW* devmode, DWORD size, WORD id, INT* value) override;
    void AppendSupportedIds(std::list<WORD>& ids) override;
    bool GetValueList(WORD id, std::list<INT32>& values) override;
};

} // namespace Zqpf
