/*
 * Binds the defaults commands' base to a data manager in the document-features mode and keeps the
 * favourites key path of its printer.
 */
#include "ui/favorites/CUICmd_Favorite.h"

#include "framework/model/manager/IDataMgr.h"
#include "framework/settings/user_registry.h"

namespace Zqpf {

namespace {

// The defaults commands' mode of the document's features.
constexpr INT kDocumentFeatures = 1;

} // namespace

CUICmd_Favorite::CUICmd_Favorite(IDataMgr* data)
    : CUICmd_DefaultBase(data, kDocumentFeatures, 1, std::string())
{
    // Worked out once; a call from the constructor reaches this class's GetKeyPath even when a
    // derived class overrides it.
    m_keyPath = GetKeyPath(data ? data->GetContext() : nullptr);
}

CUICmd_Favorite::~CUICmd_Favorite() = default;

INT64 CUICmd_Favorite::Execute()
{
    return 0;
}

bool CUICmd_Favorite::IsResettable(const std::string& feature)
{
    return feature == "Booklet" || CUICmd_DefaultBase::IsResettable(feature);
}

std::u16string CUICmd_Favorite::GetKeyPath(HANDLE printer)
{
    return printer ? GetFavoriteKeyPath(printer) : std::u16string();
}

} // namespace Zqpf
