#pragma once
// The constraint messages that show one fixed text: a caption, one paragraph without inserts
// and a style, which is all that tells them apart. Each is a type of its own, so that callers
// name the message they mean (new CCstMessage_113(...)); Show answers the button pressed.

#include "framework/constraints/CCstMessage.h"

namespace Zqpf {

template <UINT Style, UINT Caption, UINT Text> class CCstMessage_Fixed : public CCstMessage
{
public:
    static constexpr UINT kStyle = Style;
    static constexpr UINT kCaption = Caption;
    static constexpr UINT kText = Text;

    using CCstMessage::CCstMessage;
    int Show() override { return ShowOne(Style, Caption, Text); }
};

// Deleting the selected user watermark.
using CCstMessage_31 = CCstMessage_Fixed<CMessage::kOkCancel, 4061, 4062>;
// Print-time document events.
using CCstMessage_44 = CCstMessage_Fixed<CMessage::kOkCancel, 4113, 4114>;
// The margin spin boxes.
using CCstMessage_50 = CCstMessage_Fixed<CMessage::kWarning, 4107, 4108>;
// A paper-size check of the form dialogs.
using CCstMessage_51 = CCstMessage_Fixed<CMessage::kWarning, 4109, 4110>;
// The separators and covers dialog on OK.
using CCstMessage_68 = CCstMessage_Fixed<CMessage::kWarning, 4043, 4044>;
// The separators dialog.
using CCstMessage_70 = CCstMessage_Fixed<CMessage::kWarning, 4045, 4046>;
// The accounting dialog on OK; print-time document events.
using CCstMessage_75 = CCstMessage_Fixed<CMessage::kWarning, 4036, 4037>;
// Opening the user-details dialog at print time.
using CCstMessage_76 = CCstMessage_Fixed<CMessage::kWarning, 4028, 4029>;
// Print-time document events (secure and sample print).
using CCstMessage_78 = CCstMessage_Fixed<CMessage::kOkCancel, 4032, 4033>;
using CCstMessage_79 = CCstMessage_Fixed<CMessage::kWarning, 4034, 4035>;
// The watermark editor on OK.
using CCstMessage_80 = CCstMessage_Fixed<CMessage::kWarning, 4073, 4074>;
using CCstMessage_81 = CCstMessage_Fixed<CMessage::kWarning, 4071, 4072>;
// The paper-size dialogs and the custom form size.
using CCstMessage_87 = CCstMessage_Fixed<CMessage::kWarning, 4047, 4048>;
// Print-time document events.
using CCstMessage_104 = CCstMessage_Fixed<CMessage::kWarning, 4119, 4120>;
// The job-type box (sample print).
using CCstMessage_106 = CCstMessage_Fixed<CMessage::kWarning, 4144, 4145>;
// Print-time document events: secure and sample print, accounting, others.
using CCstMessage_107 = CCstMessage_Fixed<CMessage::kWarning, 4150, 4151>;
using CCstMessage_108 = CCstMessage_Fixed<CMessage::kWarning, 4152, 4153>;
using CCstMessage_109 = CCstMessage_Fixed<CMessage::kWarning, 4154, 4155>;
using CCstMessage_110 = CCstMessage_Fixed<CMessage::kWarning, 4156, 4157>;
using CCstMessage_111 = CCstMessage_Fixed<CMessage::kWarning, 4148, 4149>;
// Loading favourites and stored settings.
using CCstMessage_112 = CCstMessage_Fixed<CMessage::kWarning, 4166, 4167>;
// A change that a locked setting blocked ("WARNING_113"); an output paper-size control.
using CCstMessage_113 = CCstMessage_Fixed<CMessage::kWarning, 4158, 4159>;
// The output paper-size check.
using CCstMessage_114 = CCstMessage_Fixed<CMessage::kWarning, 4164, 4165>;
// A change that a locked installable option blocked ("WARNING_115").
using CCstMessage_115 = CCstMessage_Fixed<CMessage::kWarning, 4160, 4161>;
// Reading the installed options from the device.
using CCstMessage_116 = CCstMessage_Fixed<CMessage::kWarning, 4162, 4163>;
// The finishing settings dialog on Cancel.
using CCstMessage_117 = CCstMessage_Fixed<CMessage::kWarning, 4168, 4169>;
// Print-time document events: a job that its job type would keep on the printer (a mailbox,
// delayed, sample or secure print) is printed at once on a printer without the disk for it.
using CCstMessage_StoredJobPrintedNormally = CCstMessage_Fixed<CMessage::kWarning, 4174, 4175>;
// A fax is printed at once on a printer without a fax unit or kit to send it.
using CCstMessage_FaxPrintedNormally = CCstMessage_Fixed<CMessage::kWarning, 4174, 4176>;

// Print-time document events: a fax job whose fax library (the description's "*DFaxDLL:") is
// not installed beside the driver cannot be sent; the message names the library's file.
class CCstMessage_FaxLibraryMissing : public CCstMessage
{
public:
    using CCstMessage::CCstMessage;
    int ShowMessage(const std::u16string& file) { return ShowOne(CMessage::kWarning, 4177, 4178, {file}); }
};

} // namespace Zqpf
