#pragma once
// CFormInfo: one paper form as the form stores and the paper lists keep it.

#include "platform/types.h"

#include <string>

namespace Zqpf {

// A plain record, copied by value. Sizes are micrometres in the form stores and tenths of a
// millimetre in the paper lists of the capability answers.
//   formId        a common form: its 1-based position in the spooler's forms database (the
//                 DEVMODE paper code of that form); a local form: 256
//   width, length the sheet
//   area          the imageable area, in the order left, bottom, right, top: the spooler
//                 form's rectangle with each side taken by its name
//   formType      1 common, 2 local (0 a fixed paper, 3 the custom size in the paper lists)
//   keyword       "ZQC_" or "ZQL_" followed by a number; the option keyword in the paper lists
//   formName      the form's name
//   databaseFlags the forms database's flags of the form (0 user, 1 built-in, 2 printer); 0
//                 for local forms
//   displayName   the name with the size, as shown
//   paperType     a local form's stored paper type, else 0
// A new record has an empty keyword, form name and display name and paper type 0; the other
// fields are set by whoever fills it. Records are equal when every field but the display name
// is equal (the form name compared exactly, case-sensitively).
struct CFormInfo
{
    struct CArea
    {
        INT32 left = 0;
        INT32 bottom = 0;
        INT32 right = 0;
        INT32 top = 0;
        bool operator==(const CArea&) const = default;
    };

    INT32 formId = 0;
    INT32 width = 0;
    INT32 length = 0;
    CArea area;
    INT32 formType = 0;
    std::string keyword;
    std::u16string formName;
    DWORD databaseFlags = 0;
    std::u16string displayName;
    INT32 paperType = 0;

    bool operator==(const CFormInfo& other) const
    {
        return formId == other.formId && width == other.width && length == other.length &&
               area == other.area && formType == other.formType && keyword == other.keyword &&
               formName == other.formName && databaseFlags == other.databaseFlags &&
               paperType == other.paperType;
    }
};

} // namespace Zqpf
