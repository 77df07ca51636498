#pragma once
// The texts of the About dialog that other controls show as well.
//
// The comment of a customised driver: empty unless the description names its customisation
// ("*PDCTID:" with a value); then plug-in string 26306 followed by "*AdditionalVersionComment:"
// (UTF-8), in which every "&" is doubled so that a static text shows it as one "&" instead of
// taking it for a mnemonic.

#include <string>

namespace Zqpf {

class IDataMgr;

inline constexpr unsigned kStringAboutCustomized = 26306;

void GetAboutCommentText(IDataMgr* data, std::u16string& text);

// `text` with every "&" written twice.
std::u16string DoubleAmpersands(const std::u16string& text);

} // namespace Zqpf
