#pragma once
// The constraint messages of the custom-form rules: the creators of the custom-form controls
// map the message ids "WARNING_99" and "WARNING_100" of their rules to them, so that the
// Selection action's confirmation becomes a real question (ConfirmChange).
//
//   _99   ConfirmChange: {"*MaxCommonForm:"}; true if confirmed       OK and Cancel
//   _100  ConfirmChange: {the form limit}; true after showing          warning

#include "framework/constraints/CCstMessage.h"

namespace Zqpf {

class CCstMessage_99 : public CCstMessage
{
public:
    using CCstMessage::CCstMessage;
    // 4079, 4080 {the description's "*MaxCommonForm:" as a decimal number, 0 when missing}.
    // The arguments are not read.
    bool ConfirmChange(const std::string& feature, const std::string& option,
                       const CFeatureOptionPairs& pairs) override;
};

class CCstMessage_100 : public CCstMessage
{
public:
    using CCstMessage::CCstMessage;
    // 4081, 4082 {limit}: the share state is `option` when `feature` is "ShareCustomForm",
    // else the current option of "ShareCustomForm"; the limit is "*MaxLocalForm:" when the
    // state is "Off", else "*MaxCommonForm:" (0 when missing). True after showing; false
    // without a box when the current share state cannot be read.
    bool ConfirmChange(const std::string& feature, const std::string& option,
                       const CFeatureOptionPairs& pairs) override;
};

} // namespace Zqpf
