#pragma once
// CDMLiteAccess: the feature values of one DEVMODE without the device model manager.
//
// It works from the device description, the layouts the settings stores keep in the printer's
// data, the public DEVMODE fields (through a public model made for each call that needs one),
// the printer's data and, when given, the core driver's helper. Three groups of features are
// known by their "*OEMDataType:":
//   - the private-DEVMODE list: the features of the store "OEMDM_MUST", whose values lie in the
//     private DEVMODE part's value area (32 bytes after the part's start);
//   - the printer-data list: the features of the store "PRINTERDATA" and, with the user stores,
//     of the two "EXTERNAL_PRINTERDATA" stores (installed options, device communication);
//   - the public-DEVMODE list: every top-level feature whose "*OEMDataType:" is "PUBDM".
// Features of no list are reached through the public model, then the core helper.
//
// One layout for every reader. The private-DEVMODE list is laid out by the settings store of the
// private DEVMODE itself (CPreservation_Devmode): the layout the store keeps in the printer's
// data ("FeatureDataCache_Devmode", checked against the description) or, without a valid one,
// the store's own layout of the description (its routing, type widths and the one order of
// dm_order.h). So every feature has the same offset here as in the settings model of the same
// process, with and without the stored layouts, and values are read and written through the
// store's items: a pick-one value as the option's number, an encrypted value unscrambled on
// the way out and scrambled on the way in, exactly as the store keeps it. Likewise the values
// of the printer-data list are read through their stores (the printer-wide package, the device
// packages and their single-value fallbacks), never written. The accessor builds its stores
// without the migration steps of a full settings store and writes nothing to the printer's
// data.
//
// The private part given holds, or is followed by, the value area; the accessor touches it only
// when the store's layout fits: inside the public DEVMODE's driver data (dmSize + dmDriverExtra)
// when the part lies there, else inside the size the part's header gives (its first 32-bit word,
// with the signature of private_part.h). Otherwise the private-DEVMODE list is not read or
// written (E_FAIL).
//
// Customisation: when the driver is customised (IsCustomized: "*PDCTID:" not empty, or
// "*CustomizedDriver:" "True") and a feature is marked "NotChange", reads answer its customised
// default and writes of any other value are refused with S_FALSE (1), writing nothing. Both are
// asked through the customisation records (CDriverCustomizeInfo, CCustomizeInfo), which read this
// object's GetTopLevelValue and GetFeatureValue (ILiteCustomizeAccess).
//
// An owner that keeps the accessor may point it at another DEVMODE between calls (SetDevmode);
// the lists and the customisation answer stay. Texts are UTF-8. Not copyable; one thread at a
// time. The virtual operations keep their declaration order.

#include "framework/description/CDxdEntryHandle.h"
#include "framework/model/manager/ILiteCustomizeAccess.h"

#include "platform/devmode.h"
#include "platform/types.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

struct IPrintCoreHelper;

namespace Zqpf {

class CDeviceDescription_PlugIn;
class CPreservation;

class CDMLiteAccess
{
public:
    // One feature of a list.
    struct CFeatureEntry
    {
        std::string order;     // "*DMOrder:" text, empty without one
        std::string keyword;   // the feature keyword
        CDxdEntryHandle entry; // its "*Feature:" entry
        DWORD size = 0;        // bytes of its value (private-DEVMODE list)
        DWORD offset = 0;      // offset of its value in the value area (private-DEVMODE list)
    };

    // Over `description` (not owned; it must outlive the accessor), the printer (borrowed), the
    // public DEVMODE and the private part (not owned; either may be null) and the core's helper
    // (not owned, may be null). Nothing is read before Initialize.
    CDMLiteAccess(HANDLE printer, const CDeviceDescription_PlugIn* description, DEVMODEW* publicDevmode,
                  PVOID privatePart, IPrintCoreHelper* coreHelper);
    CDMLiteAccess(const CDMLiteAccess&) = delete;
    CDMLiteAccess& operator=(const CDMLiteAccess&) = delete;
    /* 0 */ virtual ~CDMLiteAccess();

    // Builds the three lists (see above); with `withUserStores` the printer-data list also
    // holds the "EXTERNAL_PRINTERDATA" features. False only without a description or when the
    // private DEVMODE's layout cannot be made (the lists are then empty).
    /* 1 */ virtual bool Initialize(bool withUserStores);
    // The fixed feature's customised default, else the public model's value, as a whole
    // decimal number; E_FAIL when it cannot be read or is no number. The private-DEVMODE and
    // printer-data lists are not read.
    /* 2 */ virtual HRESULT GetIntValue(const std::string& feature, INT& value, DWORD reserved = 0);
    // The fixed feature's customised default; else the value of the private part, of the
    // printer's data (the stored value, else the description's default), of the public model,
    // or of the core (its option mapped back to the feature's own options by their keyword
    // maps). E_FAIL when none answers, also when the core holds an option that none of the
    // feature's own names.
    /* 3 */ virtual HRESULT GetValue(const std::string& feature, std::string& option, DWORD reserved = 0);
    // The decimal text through SetValue; when that fails and the feature is in the private
    // part, the number itself into its value (as its option number for a pick-one feature). S_OK,
    // S_FALSE when customisation refuses it, E_FAIL when it cannot be set: a value that does not
    // fit the feature's type is refused, never cut.
    /* 4 */ virtual HRESULT SetIntValue(const std::string& feature, INT value);
    // The public model's field, else the core's option (feature and option mapped to the core's
    // keywords; an option without a mapping as it is). S_OK, S_FALSE when customisation refuses
    // it, the failure otherwise.
    /* 5 */ virtual HRESULT SetValue(const std::string& feature, const std::string& option,
                                     DWORD reserved = 0);
    // Empties `options`, then: for "PaperSize" the options of the first feature whose
    // "*GPDKeywordMap:" is "PaperSize" (E_FAIL without one); for a feature of a list its own
    // options; else the public model's.
    /* 6 */ virtual HRESULT GetOptionList(const std::string& feature, std::list<std::string>& options);
    // GetFeatureEntryValue, except that a customised driver reads "*CustomizedDefault:" in place
    // of "*DefaultOption:" (descrambled for an encrypted feature; "*DefaultOption:" when the
    // feature has none).
    /* 7 */ virtual HRESULT GetFeatureValue(const std::string& feature, const std::string& attribute,
                                            std::list<std::string>& values);
    // "*GPDKeywordMap:", "*DdmMap:" or "*PPDKeywordMap:" of the option, appended; E_FAIL for
    // another attribute or when the option has none.
    /* 8 */ virtual HRESULT GetOptionValue(const std::string& feature, const std::string& option,
                                           const std::string& attribute, std::list<std::string>& values);
    // The value of the first top-level entry with `keyword`.
    /* 9 */ virtual HRESULT GetTopLevelValue(const std::string& keyword, std::string& value);
    /* 10 */ virtual DEVMODEW* GetPublicDevmode();
    // Whether the driver is customised; asked once and kept.
    /* 11 */ virtual bool IsCustomized();
    // "*DefaultOption:" (the first "*Option:" without one), "*CustomizeFlag:" ("None" when the
    // driver is not customised or the feature has no flag), "*GPDKeywordMap:", "*PPDKeywordMap:"
    // or "*CustomizedDefault:" of the feature, appended; E_FAIL for another attribute or when
    // the feature or its value is missing.
    /* 12 */ virtual HRESULT GetFeatureEntryValue(const std::string& feature, const std::string& attribute,
                                                  std::list<std::string>& values);

    // Points the accessor at another DEVMODE.
    void SetDevmode(DEVMODEW* publicDevmode, PVOID privatePart);
    const std::vector<CFeatureEntry>& GetPrivateDevmodeList() const { return m_privateList; }
    const std::vector<CFeatureEntry>& GetPrinterDataList() const { return m_printerDataList; }
    const std::vector<CFeatureEntry>& GetPublicDevmodeList() const { return m_publicList; }
    // Bytes of the value area that the private-DEVMODE list needs.
    DWORD GetPrivateValueSize() const;

private:
    const CFeatureEntry* FindIn(const std::vector<CFeatureEntry>& list, const std::string& feature) const;
    bool FindFeatureEntry(const std::string& feature, CDxdEntryHandle* entry) const;
    // The "*Option:" values of a feature entry, or of the feature's entry, appended.
    HRESULT EntryOptions(const CDxdEntryHandle& entry, std::list<std::string>& options) const;
    HRESULT OwnOptions(const std::string& feature, std::list<std::string>& options) const;
    // The value area when the private-DEVMODE list fits the part (see the file comment), else null.
    BYTE* ValueArea() const;
    // The store of the printer-data list that holds `feature`, or null.
    CPreservation* PrinterDataStore(const std::string& feature) const;
    // What the customisation records read of this object.
    class CCustomizeAccess : public ILiteCustomizeAccess
    {
    public:
        explicit CCustomizeAccess(CDMLiteAccess& owner) : m_owner(owner) {}
        HRESULT GetTopLevelValue(const std::string& keyword, std::string& value) override;
        HRESULT GetFeatureValue(const std::string& feature, const std::string& keyword,
                                std::list<std::string>& values) override;

    private:
        CDMLiteAccess& m_owner;
    };

    bool IsNotChange(const std::string& feature);
    bool GetCustomizedDefault(const std::string& feature, std::string& option);
    // True when customisation refuses to set `feature` to `value`.
    bool IsRefused(const std::string& feature, const std::string& value);
    const char* CoreKeywordMap() const;
    std::string CoreFeatureKeyword(const std::string& feature);
    HRESULT ReadCoreValue(const std::string& feature, std::string& option);
    HRESULT WriteCoreValue(const std::string& feature, const std::string& option);
    HRESULT WritePrivateInteger(const CFeatureEntry& entry, INT value);
    DWORD DevmodeSize() const;

    const CDeviceDescription_PlugIn* m_description;
    HANDLE m_printer;
    DEVMODEW* m_publicDevmode;
    BYTE* m_privatePart;
    IPrintCoreHelper* m_coreHelper;
    std::vector<CFeatureEntry> m_privateList;
    std::vector<CFeatureEntry> m_printerDataList;
    std::vector<CFeatureEntry> m_publicList;
    BYTE m_customized = 0;
    BYTE m_customizedKnown = 0;
    CCustomizeAccess m_customizeAccess{*this};

    // The stores whose layouts and items the lists use: the private DEVMODE's, then those of the
    // printer-data list, each with a buffer of its own (the private one reads the value area).
    std::unique_ptr<CPreservation> m_devmodeStore;
    std::vector<std::unique_ptr<CPreservation>> m_printerDataStores;
    std::vector<std::vector<BYTE>> m_printerDataBuffers;
};

} // namespace Zqpf
