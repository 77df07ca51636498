#pragma once
// CFeature_PaperSize: the feature "PaperSize", whose options are paper records.
//
// Its option list merges, by the selection bits of GetOptionList:
//   0x01 the printer model's fixed papers: each option of the model (EnumModelOptions) that
//        matches a spooler form of the printer (by its "*dmPaperSize:" code, else by the name the
//        core gives it, compared without case); a fixed paper without a spooler form is not
//        offered. Oversized papers ("DisplayOversizedPaper" "Off") are left out by the macro
//        "@CM_PaperSize_Fixed_CannotOutput", and the list is restricted by the feature's own
//        macro unless 0x20 is given too;
//   0x04 the Common forms of the form stores (while "pfsst_DisplayUserSize" is "On");
//   0x08 the Local forms;
//   0x02 the custom size "SpecifySize";
//   0x10 under DEVMODE emulation, the Common forms of the Common store's hidden list;
// forms only within the custom-size limits. Selection 0 means 0x1F. The order is fixed papers,
// Common forms, Local forms, the custom size, emulation forms.
//
// Each option is backed by a CFormInfo record (sizes and areas in micrometres): form id (the
// spooler form index + 1 for a fixed paper, the form store's code for a form, the custom paper
// code for "SpecifySize"), width, length, imageable area, form type (0 fixed, 1 Common,
// 2 Local, 3 custom), keyword, form name, display name, paper type. The four area values are
// left, top, right, bottom with top and bottom measured upward from the sheet's bottom edge;
// CFormInfo names its fields after the spooler rectangle's sides they are taken from (a spooler
// rectangle's second and fourth values are exchanged), so the upward top is the field `bottom`
// and the upward bottom the field `top` (AreaOf, SetArea).
//
// Reading the current paper recognises the record that the DEVMODE's paper code and size
// describe, or the form remembered by "SelectedFormName" and "SelectedFormType"; writing a paper
// remembers the form by name and kind and writes the paper code with the size (a form), the
// core's own option (a fixed paper) or the custom size (the concrete class's way). The paper
// attributes ("PaperDimension", "ImageableArea", "FormID", "FormType", "FormName",
// "FormPaperType", "DisplayName", "DisplayNameBase") come from the records; "ImageableArea" of a
// paper applies the concrete class's margin settings.
//
// The model paper list is built at the first lookup that finds it empty and kept for the
// object's life (spooler forms added later reach a new feature object only); the stored-form
// list is rebuilt by every GetOptionList. The texts it answers (keywords, names) are kept by the
// feature and stay valid while it lives; number answers live in the feature until the next
// answer of their kind. Used on its manager's thread; takes no lock (the form manager guards its
// own stores). Operations 34 to 62 follow CFeature_PaperSize_Common's 33.

#include "framework/model/paper/CFeature_PaperSize_Common.h"
#include "framework/model/forms/CFormInfo.h"
#include "framework/model/paper/paper_feature_support.h"

#include "platform/spooler.h"

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Zqpf {

class CFeature_PaperSize : public CFeature_PaperSize_Common
{
public:
    // The form types of the records and their texts in "SelectedFormType".
    static constexpr INT32 kFixedPaper = 0;
    static constexpr INT32 kCommonForm = 1;
    static constexpr INT32 kLocalForm = 2;
    static constexpr INT32 kCustomSize = 3;
    static const char* FormTypeText(INT32 formType);

    using CFeature_PaperSize_Common::CFeature_PaperSize_Common;
    ~CFeature_PaperSize() override;

    HRESULT GetOptionList(const char*** options, DWORD* count, DWORD selection) override;
    // E_FAIL for a paper attribute of an option without a record.
    HRESULT GetOptionAttribute(const char* option, const char* name, DWORD* type, PBYTE* data,
                               DWORD* size) override;
    HRESULT DoGetOption(const char** option) override;
    HRESULT DoGetOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option) override;
    // Writes the paper of the first pair; E_FAIL when it has no record. A successful write sets
    // the paper-written flag, from which on the remembered form wins also during transfers.
    HRESULT DoSetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolveConflicts,
                                  const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                  DWORD* result) override;
    HRESULT DoSetOption(const char* option, DWORD* result) override;

    /* 34 */ virtual HRESULT SetCustomPaperInDevmode(DEVMODEW* devmode, DWORD size, INT32 width, INT32 length,
                                                     DWORD* result) = 0;
    // The core's measurement of a fixed paper, micrometres.
    /* 35 */ virtual HRESULT GetModelPaperDimension(const char* option, INT32& width, INT32& length) = 0;
    // The name the core gives the paper (owned by the answering model).
    /* 36 */ virtual bool GetModelPaperName(const char* option, LPCWSTR* name) = 0;
    // The option's "*dmPaperSize:" as a number; 0 without one.
    /* 37 */ virtual INT GetDmPaperCode(const char* option);
    // The spooler form of a fixed paper: its "*dmPaperSize:" code - 1, else the first form whose
    // name equals the core's name without case (forms 118 and on first, then 0 to 117); `count`
    // when none.
    /* 38 */ virtual DWORD FindSpoolerForm(const char* option, const FORM_INFO_1W* forms, DWORD count);
    /* 39 */ virtual CFormInfo* FindRecordBySelectedForm(DEVMODEW* devmode, DWORD size);
    /* 40 */ virtual std::u16string GetSelectedFormName(DEVMODEW* devmode, DWORD size);
    /* 41 */ virtual bool IsSelectedFormLocal();
    // The option as the models hold it (CFeature_PlugIn's reading).
    /* 42 */ virtual HRESULT GetModelOptionFromDevmode(DEVMODEW* devmode, DWORD size, const char** option);
    // Exchanges the second and fourth values: a spooler rectangle becomes an area in this
    // feature's sense.
    /* 43 */ virtual void FlipImageableArea(INT32 area[4]);
    /* 44 */ virtual bool IsOversizedPaperHidden();
    /* 45 */ virtual INT32 ToPoints(INT32 value, INT32 divisor, bool rounding);
    /* 46 */ virtual INT32 FromPoints(INT32 points, INT32 multiplier, bool rounding);
    // The public "dmPaperSize" of the DEVMODE (null: the current one); 0 when unreadable.
    /* 47 */ virtual INT GetDevmodePaperCode(DEVMODEW* devmode, DWORD size);
    // The public "PaperLength" and "PaperWidth", tenths of a millimetre.
    /* 48 */ virtual HRESULT GetDevmodePaperLength(DEVMODEW* devmode, DWORD size, INT& length);
    /* 49 */ virtual HRESULT GetDevmodePaperWidth(DEVMODEW* devmode, DWORD size, INT& width);
    // The public "dmFormName" of the current DEVMODE; E_FAIL without the public model or value.
    /* 50 */ virtual HRESULT GetDevmodeFormName(std::u16string& name);
    // The custom size and its area into the custom members.
    /* 51 */ virtual bool RefreshCustomPaper();
    /* 52 */ virtual bool ReadCustomPaperSize();
    /* 53 */ virtual bool ReadCustomImageableArea() = 0;
    // The area of a form (centred) and of a fixed paper (the core's); here: true, unchanged.
    /* 54 */ virtual bool SetCenteredImageableArea(CFormInfo& record);
    /* 55 */ virtual bool SetModelImageableArea(CFormInfo& record);
    // The margin settings; here: true, unchanged.
    /* 56 */ virtual bool ApplyNoMargins(CFormInfo& record);
    /* 57 */ virtual bool ApplySpecifiedMargins(CFormInfo& record);
    // The public "PaperWidth" and "PaperLength" x 100; false when either is unreadable.
    /* 58 */ virtual bool ReadPublicPaperSize(INT32& width, INT32& length);
    // "CustomPageWidth" and "CustomPageLength" x 100; false when either is unreadable.
    /* 59 */ virtual bool ReadCustomPaperOptions(INT32& width, INT32& length);
    // DMPAPER_USER with the size in tenths into the public fields, DM_PAPERSIZE, DM_PAPERLENGTH
    // and DM_PAPERWIDTH set and DM_FORMNAME cleared; the first failure when a field refuses.
    /* 60 */ virtual HRESULT SetUserPaperInDevmode(DEVMODEW* devmode, DWORD size, INT32 width, INT32 length);
    /* 61 */ virtual INT GetUserPaperCode();
    /* 62 */ virtual INT GetCustomPaperCode() = 0;

    // A length computed in 64 bits, kept within 32 (descriptions are outside input).
    static INT32 Length(INT64 value);
    // The area of a record as left, top, right, bottom (upward), and back.
    static std::array<INT32, 4> AreaOf(const CFormInfo& record);
    static void SetArea(CFormInfo& record, const std::array<INT32, 4>& area);

    // The lists as they stand (for tests and the main job).
    const std::vector<CFormInfo>& GetModelPapers() const { return m_modelPapers; }
    const std::vector<CFormInfo>& GetStoredForms() const { return m_storedForms; }

protected:
    // The record of an option keyword: the model papers (built if needed), then the stored
    // forms (built if empty); null when neither holds it.
    CFormInfo* FindRecord(const char* option);
    void BuildModelPapers();
    void BuildStoredForms();
    CFormInfo* FindRecordForDevmode(DEVMODEW* devmode, DWORD size);
    bool MatchDevmode(DEVMODEW* devmode, DWORD size, const CFormInfo& record);
    // Sets or clears `bits` in the public "DMFields" of the DEVMODE.
    HRESULT SetDevmodeFieldBits(DEVMODEW* devmode, DWORD size, DWORD bits, bool set);
    void SetSelectedForm(const CFormInfo& record);

    // The custom paper's size and area, micrometres (RefreshCustomPaper).
    INT32 m_customWidth = 0;
    INT32 m_customLength = 0;
    std::array<INT32, 4> m_customArea = {0, 0, 0, 0};

private:
    void AddFormsOfType(std::vector<const char*>& list, INT32 formType, bool inEmulation);
    HRESULT AnswerWide(const std::u16string& text, DWORD* type, PBYTE* data, DWORD* size);
    // Numbers are answered from a slot per attribute name, which the next answer of that
    // attribute overwrites.
    HRESULT AnswerValues(std::string_view attribute, const INT32* values, size_t count, DWORD kind,
                         DWORD* type, PBYTE* data, DWORD* size);

    BYTE m_paperWritten = 0;
    std::vector<CFormInfo> m_storedForms;
    std::vector<CFormInfo> m_modelPapers;
    CTextPool m_texts;
    std::map<std::string, std::array<INT32, 4>, std::less<>> m_numbers;
};

} // namespace Zqpf
