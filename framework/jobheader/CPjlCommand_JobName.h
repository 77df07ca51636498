#pragma once
// Items of the stored job's name, the document name and offset stacking.
//
//   JOBNAME    the quoted PJL variable JOBNAME: the name a held job (secure, sample, delayed
//              print, mailbox) is kept under on the device; the user's "RetrieveDocName" when
//              "RetrieveDocType" is "Manual", else the prepared document name;
//   ACNA       the document-name attribute: the rendering side's override when it gives one,
//              else the prepared document name;
//   JOBOFFSET  the PJL variable JOBOFFSET (never quoted) and the attribute OCSN: offset
//              stacking, off whenever the paper type, the output size (by the description's
//              macros "@CM_PaperType_CanOffset_OutputMethod" and
//              "@CM_PaperSize_CanOffset_OutputMethod"), a booklet, a fold or the side tray
//              rule it out;
//   MDOC       the attribute MDOC: the document's number in a sequence.
// The prepared document name is the job-information item DocumentName, checked by the limit
// of its item (id 8 for JOBNAME, 7 for ACNA) whose maximum is the "*MaxLength:" of the option
// JOBNAME or ACNA of "PJLInfo" ("MFPJLInfo_Ponly" on a printer-type device when
// "pfsst_PJLDocNameSameAsMF_Ponly" is "True"); on a printer-type device without that rule and
// without UTF-8 texts a name longer than the maximum is dropped, not cut. An ACNA name holding
// a line break is dropped. With "pfsst_FeatureSet" "ZQ" the name must also pass the option's
// character checks (CCheckStringCode). A name that does not survive gives no line at all.
// None of the items tests the PDL kind; all but ACNA write nothing for fax and form jobs.

#include "framework/jobheader/CPjlCommand.h"

#include <string>

namespace Zqpf {

// The prepared document name for the option `option` of the text-check feature and the limit
// `limit`; false (and `name` empty) when there is none.
bool PrepareDocumentName(CPjlCommand& item, IDeviceModelMgr* model, CJobInfo* jobInfo, const char* option,
                         WORD limit, std::u16string& name);

class CPjlCommand_ACNA : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    // An override that does not fit the name's 261 UTF-16 units writes nothing (neither a cut
    // name nor the document name, which the override was meant to replace).
    void Append(std::string& text) override;
};

class CPjlCommand_JOBNAME : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

class CPjlCommand_JOBOFFSET : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
    // Whether the settings allow offset stacking (a test whose feature cannot be read allows it).
    bool IsOffsetPossible();
};

class CPjlCommand_MDOC : public CPjlCommand
{
public:
    using CPjlCommand::CPjlCommand;
    void Append(std::string& text) override;
};

} // namespace Zqpf
