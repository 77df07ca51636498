/*
 * Composes default folder paths from a system folder and names taken from the description's string
 * libraries. The constructor prepares the string lookup, and GetCommonFolder joins whichever parts
 * are found. Failed lookups come back as empty text, so callers need no separate error check. The
 * disk is not touched.
 */
#include "framework/model/outside/CDefaultFolder.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/CResourceHandler.h"

#include "platform/errors.h"
#include "platform/shell_folders.h"

namespace Zqpf {

namespace {

// The path is asked for the current user with no creation flag, so a failure simply becomes empty
// text.
std::u16string KnownFolder(int csidl)
{
    WCHAR path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return path;
}

} // namespace

CDefaultFolder::CDefaultFolder(CDeviceDescription_PlugIn* description, int subFolderStringId)
    : m_description(description), m_subFolderStringId(subFolderStringId)
{
    // Without a description there are no string libraries, and the process's resource folder
    // is left as it is.
    if (description) m_resources = std::make_unique<CResourceHandler>(description->GetDescriptionFolder());
}

CDefaultFolder::~CDefaultFolder() = default;

std::u16string CDefaultFolder::GetCommonFolder()
{
    std::u16string folder = GetCommonDocumentsFolder();
    if (const std::u16string product = GetProductFolderName(); !product.empty()) folder += u"\\" + product;
    if (const std::u16string sub = GetSubFolderName(); !sub.empty()) folder += u"\\" + sub;
    return folder;
}

std::u16string CDefaultFolder::GetPersonalFolder() const
{
    return KnownFolder(CSIDL_PERSONAL);
}

std::u16string CDefaultFolder::GetCommonDocumentsFolder() const
{
    return KnownFolder(CSIDL_COMMON_DOCUMENTS);
}

std::u16string CDefaultFolder::GetProductFolderName()
{
    return GetDescriptionString(kProductFolderString);
}

std::u16string CDefaultFolder::GetSubFolderName()
{
    return m_subFolderStringId == 0 ? std::u16string() : GetDescriptionString(m_subFolderStringId);
}

std::u16string CDefaultFolder::GetDescriptionString(int id)
{
    std::u16string text;
    // The id is checked before the cast, since -1 would otherwise turn into 4294967295. The null
    // test covers objects built without a description.
    if (!m_resources || id <= 0 || !m_resources->GetString(m_description, static_cast<UINT>(id), text))
        return {};
    return text;
}

} // namespace Zqpf
