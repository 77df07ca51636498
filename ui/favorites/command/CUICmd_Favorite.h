#pragma once
// CUICmd_Favorite: the command through which every part of the favourites reads and writes a
// printer's favourites: the main tab's selection, the save and edit dialogs, the registry view
// of one favourite (CFavoriteFromReg) and the main tabs' apply, which keeps "Previous".
//
// The store lies below HKEY_CURRENT_USER at the key path P\Favorite (framework/settings/
// user_registry.h):
//   Favorite                  "DriverVersion" = "6.9.0.4", the store's version mark
//   Favorite\<WStringToHex(name)>   one key per favourite, so any character may appear in a name:
//       "Order"               its place in the list, decimal from 0; the N favourites hold 0..N-1
//       "Comment"             user favourites only: what marks a favourite as the user's own
//       <feature keyword>     one REG_SZ per setting that differs from the feature's default
//       "SelectedFormName", "SelectedFormType"   written with the paper size (WriteFavoritePaperSize)
// A key whose name is not the hexadecimal form of a name of 1 to 63 UTF-16 units is no
// favourite: it is neither listed, renumbered nor deleted.
//
// Two kinds of favourites: the default-list entries, one per option of "FavoriteDefaultList"
// named by its display name (only "Standard" and "Previous" while customisation data is
// loaded), and the user's own, which carry a "Comment". "Previous" holds the settings of the
// last apply and is written like a user favourite; every other entry is a preset, read-only,
// whose value of F is its option's attribute "*F:", else F's default.
//
// The favourites feature list: the features a favourite holds, in the order the data manager
// gives them; kept once per printer description for the process (built on first use, under a
// lock). Features whose value is a secret ("*Security:" "Encrypt") are never in it, nor are the
// store's own values ("Order", "Comment", ...): a favourite never stores a secret.
//
// Nothing is kept in memory but the key path and the feature list: every operation opens the
// registry anew, so any number of commands and processes see one store. The operations that
// read orders and write them (add, delete, rename, reorder, the store's creation, upgrade and
// repair) hold the machine lock of the printer's favourites key, so that commands side by side
// keep the orders whole and lose no favourite. Operations answer false on failure, never throw
// and show nothing. One thread per object.
//
// Construction creates the store (the default-list entries numbered in option order), repairs
// a store without a mark, and upgrades a store marked for another version (it keeps the
// commented favourites and the default-list entries). GetFavoriteList repairs damaged orders
// without losing a favourite: orders 0..N-1 claimed once keep their relative places, the other
// keys follow in enumeration order, and missing default-list entries are appended.
//
// The virtual operations keep their declaration order (the base's first).

#include "ui/controls/commands/CUICmd_Default.h"

#include "platform/types.h"

#include <memory>
#include <string>
#include <vector>

namespace Zqpf {

class CFinalSolutionsInfo;
class IDataMgr;
class IFavoriteInterfaceForCstMsg;

using CFavoriteNames = std::vector<std::u16string>;

class CUICmd_Favorite : public CUICmd_DefaultBase
{
public:
    // The store's version mark.
    static constexpr const char16_t* kDriverVersion = u"6.9.0.4";
    // The longest name the store can give back: 63 UTF-16 units (252 hexadecimal digits).
    static constexpr size_t kMaxNameLength = 63;

    explicit CUICmd_Favorite(IDataMgr* data);
    ~CUICmd_Favorite() override;

    // 0.
    INT64 Execute() override;
    // True for "Booklet", else the defaults' rule.
    bool IsResettable(const std::string& feature) override;

    virtual bool IsFavoriteExist(const std::u16string& name);
    // Every favourite in "Order" order (repaired first when damaged).
    virtual void GetFavoriteList(CFavoriteNames& out);
    // The number of favourite keys.
    virtual UINT GetFavoriteCount();
    virtual bool IsDefaultFavorite(const std::u16string& name);
    // The display names of the default-list entries in option order.
    virtual void GetDefaultList(CFavoriteNames& out);
    // The display name of the "Previous" entry.
    virtual std::u16string GetPreviousName();
    virtual bool HasComment(const std::u16string& name);
    // The favourites with a comment, in order.
    virtual void GetUserFavoriteList(CFavoriteNames& out);
    // `names`: every favourite once, in the new order.
    virtual bool SetFavoriteOrder(const CFavoriteNames& names);
    // A new favourite, last.
    virtual bool AddFavorite(const std::u16string& name);
    // Not a default-list entry; the favourites after it move up.
    virtual bool DeleteFavorite(const std::u16string& name);
    // All or nothing; the favourite keeps its place and every value.
    virtual bool RenameFavorite(const std::u16string& oldName, const std::u16string& newName);
    // Deletes the stored settings ("Order" and "Comment" stay).
    virtual bool ClearFavoriteSettings(const std::u16string& name);
    // The paper size with "SelectedFormName" and "SelectedFormType"; true when all three are written.
    virtual bool WriteFavoritePaperSize(const std::u16string& name, const std::string& feature,
                                        const std::u16string& value);
    // A feature of the list: stored, or deleted when it is the default.
    virtual bool WriteFavoriteValue(const std::u16string& name, const std::string& feature,
                                    const std::u16string& value);
    // The value is always usable (the default stands in); true when the favourite gave it,
    // `usedDefault` true when the default stands in.
    virtual bool ReadFavoriteValue(const std::u16string& name, const std::string& feature, std::u16string& value,
                                   bool& usedDefault);
    virtual bool WriteComment(const std::u16string& name, const std::u16string& text);
    virtual bool ReadComment(const std::u16string& name, std::u16string& text);
    virtual bool FindDefaultListOption(const std::u16string& name, std::string& option);
    // The favourites feature list of this command's printer description.
    virtual const CFeatureList& GetFeatureList();
    // The features the favourite holds: its stored ones, or a preset's attributes.
    virtual bool GetStoredFeatures(const std::u16string& name, CFeatureList& features);
    virtual bool IsDefaultValue(const std::string& feature, const std::u16string& value);
    virtual std::u16string GetFeatureDefault(const std::string& feature);
    virtual bool RemoveHeaderFooterFeatures(CFeatureList& features);
    // The header and footer values of the favourite that the administrator's current ones
    // override, as solutions, and the favourite's values to drop; `changed` is only ever set.
    virtual void CheckHeaderFooterValues(IFavoriteInterfaceForCstMsg* favorite, CFinalSolutionsInfo& solutions,
                                         CFeatureList& drop, bool& changed);
    // The printer's favourites key below HKEY_CURRENT_USER (GetFavoriteKeyPath); empty for a
    // printer without an identifier, which keeps no favourites.
    virtual std::u16string GetKeyPath(HANDLE printer);
    virtual bool CreateFavoriteStore(const std::u16string& keyPath);
    virtual bool UpgradeFavoriteStore(const std::u16string& keyPath);
    virtual void BuildFeatureList(CFeatureList& features);
    virtual bool ReadPresetZoomValue(const std::u16string& name, std::u16string& value, bool& usedDefault);

    const std::u16string& KeyPath() const { return m_keyPath; }
    IDataMgr* DataMgr() const { return m_data; }
    // The display name of the "DefaultOption" of "FavoriteDefaultList"; empty without one.
    std::u16string GetDefaultFavoriteName();

private:
    struct CEntry;
    class CStoreLock;

    std::u16string FavoriteKey(const std::u16string& name) const;
    // The favourite keys in enumeration order; false when the store cannot be read.
    bool ReadEntries(std::vector<CEntry>& entries) const;
    bool IsWritable(const std::u16string& name);
    bool IsListed(const std::string& feature);
    bool HasNameKey(const std::u16string& name) const;
    // The list in order; with `repair` (the lock held) damage is mended, else only reported.
    bool OrderedList(CFavoriteNames& out, bool repair, bool* damaged);
    bool WriteOrders(const CFavoriteNames& names);
    bool CreateStoreLocked(const std::u16string& keyPath);
    bool UpgradeStoreLocked(const std::u16string& keyPath);
    bool CopyValues(const std::u16string& from, const std::u16string& to) const;

    std::u16string m_keyPath;
    std::shared_ptr<const CFeatureList> m_features;
};

// False for the features whose change by the constraint check of an applied favourite is not
// reported to the user: "DocProp", "PrintPositionBitmap", "PJLOutputBin",
// "OpenAdvancedPaperSelection", "PageLayout_Poster".
bool IsReportableChange(const std::string& feature);

} // namespace Zqpf
