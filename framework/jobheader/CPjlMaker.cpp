/*
 * Builds the PJL text around one print job by running item classes in a fixed sequence. The
 * constructor settles the PDL kind; MakeHeader and MakeTrailer then pass one item after another
 * through Run, which appends the item's text to the caller's string, collects the lines it left
 * out and tells the observer. The order of the calls is the order of the lines, so moving a call
 * changes the header. The PostScript branch and the PCL/KVL branch hold separate sequences, and an
 * item used by both has to be maintained in both.
 */
#include "framework/jobheader/CPjlMaker.h"

#include "framework/jobheader/CJobInfo.h"
#include "framework/jobheader/CPjlCommand_Finishing.h"
#include "framework/jobheader/CPjlCommand_ImageOption.h"
#include "framework/jobheader/CPjlCommand_ImageQuality.h"
#include "framework/jobheader/CPjlCommand_JobControl.h"
#include "framework/jobheader/CPjlCommand_JobInfoBlock.h"
#include "framework/jobheader/CPjlCommand_JobName.h"
#include "framework/jobheader/CPjlCommand_NameAccount.h"
#include "framework/jobheader/CPjlCommand_Output.h"
#include "framework/jobheader/CPjlCommand_Paper.h"
#include "framework/jobheader/CPjlCommand_PerfectBinding.h"
#include "framework/jobheader/CPjlCommand_Resolution.h"
#include "framework/jobheader/CPjlCommand_Screen.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"

namespace Zqpf {

// Keeps the bare pointers, so what they point to must outlive the calls on this maker. The kind is
// read once, here; a later change of "PDLKind" takes effect only through another SetPdlKind.
CPjlMaker::CPjlMaker(IDeviceModelMgr* model, CJobInfo* jobInfo, const INT* sheetCount)
    : m_model(model), m_jobInfo(jobInfo), m_sheetCount(sheetCount)
{
    SetPdlKind();
}

// The comparison is exact, so "ps" matches nothing. An unknown value keeps the current kind and
// does not go back to PCL XL: after "KVL", a second call that reads "XPS" stays at KVL.
void CPjlMaker::SetPdlKind()
{
    std::string kind;
    if (!m_model || m_model->GetOptionString("PDLKind", kind) != S_OK) return;
    if (kind == "PS") {
        m_pdlKind = kPdlPostScript;
    } else if (kind == "PCL") {
        m_pdlKind = kPdlPcl;
    } else if (kind == "KVL") {
        m_pdlKind = kPdlKvl;
    }
}

// The item's text is held apart from the header so that the observer gets just this item's bytes.
// The observer is called even when the item wrote nothing, which lets a test count items and not
// lines. The left-out lines are copied because the item is destroyed on return.
template <typename Item> void CPjlMaker::Run(std::string& text)
{
    Item item(m_model, m_jobInfo);
    const std::string written = m_pdlKind == kPdlPostScript ? item.RunPostScript() : item.Run(m_pdlKind);
    text.append(written);
    const auto& leftOut = item.GetLeftOutLines();
    m_leftOut.insert(m_leftOut.end(), leftOut.begin(), leftOut.end());
    if (m_observer) m_observer(item, written);
}

// Passes the sheet count pointer on as it is, null included. There is no choice of a PostScript
// form, as the one call stands in the PCL/KVL branch.
template <typename Item> void CPjlMaker::RunWithSheetCount(std::string& text)
{
    Item item(m_model, m_jobInfo);
    const std::string written = item.RunWithSheetCount(m_pdlKind, m_sheetCount);
    text.append(written);
    const auto& leftOut = item.GetLeftOutLines();
    m_leftOut.insert(m_leftOut.end(), leftOut.begin(), leftOut.end());
    if (m_observer) m_observer(item, written);
}

// Appends without clearing, so text the caller already has in the string stays in front of the
// header.
bool CPjlMaker::MakeHeader(std::string& text)
{
    // The list covers one call. Read the left-out lines of the header before MakeTrailer, which
    // clears them too.
    m_leftOut.clear();
    // The items read the settings as the model holds them now; the constraint rules are run over
    // them first, so that the items that ask whether a feature is dimmed or hidden see the
    // levels of these settings. A model other than the framework's manager has no rules.
    if (auto* manager = dynamic_cast<CDeviceModelMgr*>(m_model)) (void)manager->EnsureConstraintHandler();
    // The universal exit has to come first, as it puts the printer into PJL, where the lines that
    // follow are understood.
    Run<CPjlCommand_UEL>(text);
    Run<CPjlCommand_STRINGCODESET>(text);
    if (m_pdlKind == kPdlPcl) {
        Run<CPjlCommand_COMMENTDATE>(text);
        Run<CPjlCommand_COMMENTDNAME>(text);
    }
    Run<CPjlCommand_JOBMODE>(text);

    if (m_pdlKind == kPdlPostScript) {
        Run<CPjlCommand_JCID>(text);
        Run<CPjlCommand_JOBATTR>(text);
        Run<CPjlCommand_CNAM>(text);
        Run<CPjlCommand_NLPP>(text);
        Run<CPjlCommand_JOAU>(text);
        Run<CPjlCommand_JOEP>(text);
        Run<CPjlCommand_JOAD>(text);
        Run<CPjlCommand_DAID>(text);
        Run<CPjlCommand_ACID>(text);
        Run<CPjlCommand_ACNA>(text);
        Run<CPjlCommand_HOLD>(text);
        Run<CPjlCommand_USERNAME>(text);
        Run<CPjlCommand_JOBNAME>(text);
        Run<CPjlCommand_RENDERMODE>(text);
        Run<CPjlCommand_BANR>(text);
        Run<CPjlCommand_JCRQ>(text);
        Run<CPjlCommand_TABS>(text);
        Run<CPjlCommand_FARE>(text);
        Run<CPjlCommand_LUNA>(text);
        Run<CPjlCommand_JOBOFFSET>(text);
        Run<CPjlCommand_MDOC>(text);
        Run<CPjlCommand_TRMR>(text);
        Run<CPjlCommand_SQFD>(text);
        Run<CPjlCommand_MSDA>(text);
        Run<CPjlCommand_FACE>(text);
        // This branch runs no STAPLE, PUNCH or COPIES item; such settings reach a PostScript
        // header through this block.
        Run<CPjlCommand_JOBINFOBLOCK>(text);
    } else {
        Run<CPjlCommand_LUNA>(text);
        Run<CPjlCommand_TRCH>(text);
        Run<CPjlCommand_DUPLEX>(text);
        Run<CPjlCommand_SPSE>(text);
        Run<CPjlCommand_MSIP>(text);
        Run<CPjlCommand_APSP>(text);
        Run<CPjlCommand_HOLD>(text);
        Run<CPjlCommand_USERNAME>(text);
        Run<CPjlCommand_JOBNAME>(text);
        Run<CPjlCommand_RENDERMODE>(text);
        Run<CPjlCommand_ECONOMODE>(text);
        Run<CPjlCommand_RET>(text);
        Run<CPjlCommand_AJCH>(text);
        Run<CPjlCommand_IREC>(text);
        Run<CPjlCommand_TRAP>(text);
        Run<CPjlCommand_IEXT>(text);
        Run<CPjlCommand_JCID>(text);
        Run<CPjlCommand_JOEP>(text);
        Run<CPjlCommand_JOAD>(text);
        Run<CPjlCommand_DAID>(text);
        Run<CPjlCommand_ACID>(text);
        Run<CPjlCommand_ACNA>(text);
        Run<CPjlCommand_DSHP>(text);
        Run<CPjlCommand_TGRT>(text);
        Run<CPjlCommand_GGRT>(text);
        Run<CPjlCommand_SBKP>(text);
        Run<CPjlCommand_BANR>(text);
        Run<CPjlCommand_JCRQ>(text);
        RunWithSheetCount<CPjlCommand_BKTP>(text);
        Run<CPjlCommand_NLPP>(text);
        Run<CPjlCommand_JOBATTR>(text);
        Run<CPjlCommand_FARE>(text);
        Run<CPjlCommand_JOAU>(text);
        Run<CPjlCommand_CNAM>(text);
        Run<CPjlCommand_SPRT>(text);
        Run<CPjlCommand_AOTB>(text);
        Run<CPjlCommand_PODR>(text);
        Run<CPjlCommand_FINISH>(text);
        Run<CPjlCommand_STAPLE>(text);
        Run<CPjlCommand_PUNCH>(text);
        Run<CPjlCommand_PNHN>(text);
        Run<CPjlCommand_FOLD>(text);
        Run<CPjlCommand_COPIES>(text);
        Run<CPjlCommand_BKSG>(text);
        Run<CPjlCommand_BKLT>(text);
        Run<CPjlCommand_BKDN>(text);
        Run<CPjlCommand_TRMR>(text);
        Run<CPjlCommand_SQFD>(text);
        Run<CPjlCommand_JOBOFFSET>(text);
        Run<CPjlCommand_INPT>(text);
        Run<CPjlCommand_SLIPSHEET>(text);
        Run<CPjlCommand_PAPERDIRECTION>(text);
        Run<CPjlCommand_RESOLUTION>(text);
        // The KVL items stand at two places, here between resolution and screens and again after
        // IDFT, so they cannot be gathered into one block without changing the order.
        if (m_pdlKind == kPdlKvl) {
            Run<CPjlCommand_PBLK>(text);
            Run<CPjlCommand_EMOD>(text);
        }
        Run<CPjlCommand_TSCR>(text);
        Run<CPjlCommand_TCPR>(text);
        Run<CPjlCommand_GRGU>(text);
        Run<CPjlCommand_TABS>(text);
        Run<CPjlCommand_MDOC>(text);
        Run<CPjlCommand_FSCM>(text);
        Run<CPjlCommand_GREN>(text);
        Run<CPjlCommand_MEDIUMCOLOUR>(text);
        Run<CPjlCommand_MSDA>(text);
        Run<CPjlCommand_FACE>(text);
        Run<CPjlCommand_TABD>(text);
        Run<CPjlCommand_IDFT>(text);
        if (m_pdlKind == kPdlKvl) {
            Run<CPjlCommand_MSCF>(text);
            Run<CPjlCommand_SFNA>(text);
            Run<CPjlCommand_SSNA>(text);
        }
    }

    Run<CPjlCommand_PERFECTBINDING>(text);
    Run<CPjlCommand_TPIC>(text);
    Run<CPjlCommand_DIND>(text);
    Run<CPjlCommand_LWAD>(text);
    // Must stay last: after this line the printer hands the bytes to the named language, and a
    // further PJL line would be taken for page data.
    Run<CPjlCommand_ENTERLANGUAGE>(text);
    return true;
}

bool CPjlMaker::MakeTrailer(std::string& text)
{
    m_leftOut.clear();
    // Leaves the page language, so that the end-of-job line is read as PJL and not as page data.
    Run<CPjlCommand_UEL>(text);
    Run<CPjlCommand_EOJ>(text);
    return true;
}

} // namespace Zqpf
