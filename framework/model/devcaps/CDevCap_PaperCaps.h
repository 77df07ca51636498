#pragma once
// The paper capability classes: DC_PAPERS, DC_PAPERSIZE and DC_PAPERNAMES, under the Unidrv core
// (CDevCap_PaperCaps_Uni) and the PostScript core (CDevCap_PaperCaps_PS).

#include "framework/model/devcaps/CDevCaps.h"
#include "framework/model/forms/CFormInfo.h"

#include <string>
#include <utility>
#include <vector>

namespace Zqpf {

// The paper list is built once, at the first Compute (the option of a feature is its current
// option; sizes in tenths of a millimetre):
//   1. Under Unidrv the spooler's forms (level 1, through the manager's printer) are read at the
//      first build; under PostScript when the object is made.
//   2. The options of "PaperSize" (GetOptionNames, selection 23); a failed list leaves the query
//      unanswered. Each option gives a record when all of these read: "FormID" (a decimal
//      number, the identifier), the option's display name, "FormName" (wide text), a
//      "PaperDimension" of exactly 8 bytes (micrometres, each divided by 100) and "FormType"
//      (32 bits). The record keeps the option keyword.
//   3. PostScript, right after each record of form type 0: when its "*dmPaperSize:" names a
//      database form (1 to the number of forms) other than its identifier, a second record with
//      that identifier, that form's size and name, and the first record's display name, keyword
//      and form type.
//   4. Unidrv, after the options: when the public DEVMODE's paper size p is at least 1, is no
//      identifier of the list, is not 256 and is below the number of database forms (the last
//      form is not taken), a record for the form at position p: identifier p, its size, its name
//      as form and display name, keyword the option of "PaperSize" (only when it can be read).
//   5. PostScript, last: the custom size: identifier 256, keyword "SpecifySize", form and display
//      name the display name of "SpecifySize", size the "PaperDimension" of the option that
//      "DefaultOption" of "PaperSize" names first. When it cannot be made the query is not
//      answered and the list is built again at the next query.
// DC_PAPERS answers the identifiers (16 bits each), DC_PAPERSIZE the (width, length) pairs (two
// 32-bit values each), DC_PAPERNAMES names in slots of 64 wide characters (a longer name is cut
// to 63): the display names under Unidrv, the form names under PostScript. Each gives the count.
//
// Stored copies are used only for a local printer and while the forms database's clock is not
// ahead (CDevCapsCache); under Unidrv a bound-pass answer from them is dropped while the public
// DEVMODE's paper size is above 118 and not 256. A long-term store first has the form manager
// reload its forms (Windows 7 and later), writes the copies of all three indexes and then
// records the forms database's time for the target.
class CDevCap_PaperCaps : public CDevCaps
{
public:
    CDevCap_PaperCaps(IDeviceModelMgr* manager, CDevCapsCache* cache);
    ~CDevCap_PaperCaps() override;

    bool Handles(WORD cap) override;
    bool Compute(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result) override;
    bool ComputeAndStoreLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result,
                                 INT32 target) override;
    bool GetEntryName(WORD cap, std::u16string& name) override;
    DWORD GetDataSize(WORD cap, DWORD count) override;
    bool TryLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result,
                     INT32 pass) override;
    // Target 1: the printer copy's forms time is not current, or "CapsPapersChanged" is "On";
    // target 2: "CapsPapersChanged" is "On".
    bool IsChanged(WORD cap, INT32 target) override;

    const std::vector<CFormInfo>& GetPapers() const { return m_papers; }

protected:
    // A spooler form: its name and size in micrometres.
    struct CDatabaseForm
    {
        std::u16string name;
        INT32 width = 0;
        INT32 length = 0;
    };

    // Builds m_papers (steps 1 to 5 for the core); false leaves the query unanswered.
    virtual bool BuildList() = 0;
    // The name DC_PAPERNAMES answers for a record.
    virtual const std::u16string& PaperName(const CFormInfo& record) const = 0;
    virtual bool IsPostScript() const = 0;

    // Step 2 for one option; false when any of its reads fails.
    bool ReadModelRecord(const std::string& option, CFormInfo& record);
    // The option's "PaperDimension" in tenths of a millimetre; false unless it is 8 bytes.
    bool ReadDimension(const std::string& option, INT32* width, INT32* length);
    // The spooler's forms through the manager's printer; false when they cannot be read.
    bool ReadDatabaseForms(std::vector<CDatabaseForm>& forms);

    bool m_built = false;
    std::vector<CFormInfo> m_papers;

private:
    bool Fill(WORD cap, void* output, DWORD outputSize) const;
};

class CDevCap_PaperCaps_Uni : public CDevCap_PaperCaps
{
public:
    CDevCap_PaperCaps_Uni(IDeviceModelMgr* manager, CDevCapsCache* cache) : CDevCap_PaperCaps(manager, cache)
    {
    }

protected:
    bool BuildList() override;
    const std::u16string& PaperName(const CFormInfo& record) const override { return record.displayName; }
    bool IsPostScript() const override { return false; }

private:
    bool m_formsRead = false;
    std::vector<CDatabaseForm> m_forms;
};

class CDevCap_PaperCaps_PS : public CDevCap_PaperCaps
{
public:
    // Reads the spooler's forms now.
    CDevCap_PaperCaps_PS(IDeviceModelMgr* manager, CDevCapsCache* cache);

protected:
    bool BuildList() override;
    const std::u16string& PaperName(const CFormInfo& record) const override { return record.formName; }
    bool IsPostScript() const override { return true; }

private:
    std::vector<CDatabaseForm> m_forms;
};

} // namespace Zqpf
