/*
 * Fills the custom form settings when the dialog opens and turns them into the job's paper when it
 * is accepted. Opening either loads the stored form that is the current paper or sets up values
 * for a new form, and then lets the base class initialise the dialog. Accept validates and takes
 * one of two routes: a form selected in the list becomes the paper, or, after a question, the
 * entered size becomes a "SpecifySize" page. The old paper is kept aside meanwhile, so that a
 * refused step can put it back.
 */
#include "ui/dialogs/dialog_displays.h"

#include "ui/dialogs/customform/custom_form_controls.h"
#include "ui/controls/display/display_support.h"
#include "ui/featurectrls/poster/CCstPosterChecker.h"

#include "framework/constraints/CCstMessage_Given.h"
#include "framework/model/forms/CForm.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/message_box.h"
#include "platform/window.h"

#include <list>
#include <vector>

namespace Zqpf {

namespace {

// The options of "PaperSize" that the selection flags 28 give (the papers, stored forms and
// custom size a job may take).
constexpr DWORD kPaperSelection = 28;

} // namespace

LRESULT CDlgCustomForm::OnInitDialog(CMsgInfo& message)
{
    if (m_data) {
        std::string paper;
        // An unreadable paper counts as none, which leads to the defaults for a new form.
        if (FAILED(m_data->GetOptionString("PaperSize", paper))) paper.clear();
        CFormInfo record;
        if (m_forms && !paper.empty() && m_forms->FindFormByKeyword(paper, record))
            LoadFormIntoSettings(m_data, record);
        else
            SetNewFormDefaults();
    }
    return CDspDlg::OnInitDialog(message);
}

void CDlgCustomForm::SetNewFormDefaults()
{
    if (!m_data) return;
    SetNewFormNameSetting(m_data);
    // Tenths of a millimetre: 210 by 297 mm, which is A4. Each number is replaced on its own
    // below, so one unreadable custom dimension does not discard the other.
    INT width = 2100, length = 2970;
    std::string paper;
    if (SUCCEEDED(m_data->GetOptionString("PaperSize", paper)) && paper == "SpecifySize") {
        INT value = 0;
        if (SUCCEEDED(m_data->GetOptionInt("CustomPageWidth", value))) width = value;
        if (SUCCEEDED(m_data->GetOptionInt("CustomPageLength", value))) length = value;
    }
    (void)m_data->SetOptionInt("CustomFormWidth", width);
    (void)m_data->SetOptionInt("CustomFormLength", length);
    (void)m_data->SetOptionString("ShareCustomForm", "On");
    (void)m_data->SetOptionString("CustomFormListView", "None");
    (void)m_data->SetOptionString("CustomFormSizeInfo", "");
    (void)m_data->SetOptionString("PaperType_CustomForm", "None");
    // "On" needs a form store, a sheet other than the device's and room among the common forms;
    // once their maximum is reached it stays "Off".
    std::string add = "Off";
    if (!IsDeviceSheet(m_owner) && m_forms) {
        if (m_forms->GetCommonFormCount() < m_forms->GetMaxCommonForms(m_data)) add = "On";
        // If the form database takes no additions, sharing starts "Off", overriding the "On" set
        // above.
        if (m_forms->GetFormDatabaseAccess() == CForm::kCannotAdd)
            (void)m_data->SetOptionString("ShareCustomForm", "Off");
    }
    (void)m_data->SetOptionString("AddCustomForm", add);
}

void CDlgCustomForm::OnOK(CMsgInfo&)
{
    (void)Accept();
}

// Returns 1 once the dialog has been told to close and 0 on the ways out that leave it open.
LRESULT CDlgCustomForm::Accept()
{
    if (!m_data) return 0;
    if (!Validate()) return 0;
    // The change is announced here too, although nothing is accepted and the dialog stays open.
    if (!CheckFormOrientation(m_data, m_window)) {
        CMsgInfo notice{0, 0, 0, m_window};
        PostSettingsChanged(notice);
        return 0;
    }
    std::string selected;
    if (FAILED(m_data->GetOptionString("CustomFormListView", selected))) return 0;

    ICstHandler* handler = m_data->GetCstHandler();
    // The job's paper as it was: a step that leaves the dialog open, or sets no paper, puts it
    // back, so that the paper never silently becomes the default.
    std::string saved;
    const bool haveSaved = SUCCEEDED(m_data->GetOptionString("PaperSize", saved));
    // Does nothing if the old paper could not be read; in that case the default paper is not set
    // below either.
    auto restore = [&] {
        if (haveSaved) (void)m_data->SetOptionString("PaperSize", saved);
    };
    std::list<std::string> defaults;
    if (haveSaved && SUCCEEDED(m_data->GetFeatureAttributeString("PaperSize", "DefaultOption", defaults)) &&
        !defaults.empty())
        (void)m_data->SetOptionString("PaperSize", defaults.front());

    if (selected != "None") {
        std::vector<std::string> options;
        if (FAILED(m_data->GetOptionNames("PaperSize", options, kPaperSelection))) options.clear();
        bool found = false;
        for (const std::string& option : options) {
            if (option != selected) continue;
            found = true;
            if (!m_data->ApplyOptionChangeWithOwner("PaperSize", option, handler, m_window)) {
                restore();
                return 0;
            }
        }
        if (!found) {
            // The form is no paper of the printer: nothing to take, the dialog stays open.
            restore();
            return 0;
        }
        (void)m_data->ApplyOptionChangeWithOwner("IsCustomDlgReadyToClose", "True", handler, m_window);
        (void)m_data->SetOptionString("IsCustomDlgReadyToClose", "False");
        // The output size is sent through the handler again with its present value, now that the
        // paper is a different one.
        std::string output;
        if (SUCCEEDED(m_data->GetOptionString("OutputPaperSize", output)))
            (void)m_data->ApplyOptionChangeWithOwner("OutputPaperSize", output, handler, m_window);
    } else {
        std::u16string libraries;
        if (!m_data->GetDefaultResourceDLL("String", libraries)) libraries.clear();
        CCstMessage_102 question(*m_data, libraries, m_window);
        // Any answer but OK leaves the dialog open with the old paper back in place.
        if (question.ShowMessage(4085, 4086) != IDOK) {
            restore();
            return 0;
        }
        INT width = 0, length = 0;
        // Both numbers must be readable before either is taken. The page size is set ahead of
        // "SpecifySize", so the paper change meets the dimensions it refers to.
        if (SUCCEEDED(m_data->GetOptionInt("CustomFormWidth", width)) &&
            SUCCEEDED(m_data->GetOptionInt("CustomFormLength", length))) {
            (void)m_data->ApplyOptionChangeIntWithOwner("CustomPageWidth", width, handler, m_window);
            (void)m_data->ApplyOptionChangeIntWithOwner("CustomPageLength", length, handler, m_window);
            if (!m_data->ApplyOptionChangeWithOwner("PaperSize", "SpecifySize", handler, m_window)) {
                restore();
                return 0;
            }
        } else {
            // No size to take: the job keeps its paper.
            restore();
        }
    }

    // The paper is read back because it may by now be the form, "SpecifySize" or the restored one.
    // The poster check may report a conflict, but it does not keep the dialog from closing.
    std::string paper;
    if (SUCCEEDED(m_data->GetOptionString("PaperSize", paper))) {
        CCstPosterChecker checker(m_data, nullptr);
        (void)checker.CheckChange("PaperSize", paper);
        checker.ReportConflict("PaperSize", paper);
    }
    EndDialog(m_window, IDOK);
    return 1;
}

} // namespace Zqpf
