#pragma once
// Default folders of settings that hold a folder (form overlays, fax data): the machine's
// shared documents folder followed by folder names that the description's string libraries
// supply, so that the names follow the product's language; and the user's own documents folder
// for file dialogs.

#include <memory>
#include <string>

namespace Zqpf {

class CDeviceDescription_PlugIn;
class CResourceHandler;

class CDefaultFolder
{
public:
    // The string id of the product folder name.
    static constexpr int kProductFolderString = 20836;

    // Builds a resource handler over the description's folder (which becomes the process's
    // resource folder, as for every handler) and keeps the description (not owned) and the
    // sub-folder string id (0 for none). A null description builds no handler: no name is
    // found then, and the process's resource folder stays as it is.
    CDefaultFolder(CDeviceDescription_PlugIn* description, int subFolderStringId);
    CDefaultFolder(const CDefaultFolder&) = delete;
    CDefaultFolder& operator=(const CDefaultFolder&) = delete;
    ~CDefaultFolder();

    // The shared documents folder, then "\" and the product folder name, then "\" and the
    // sub-folder name, each part left out when it is empty (so a missing shared folder gives a
    // text that begins with "\"). Nothing is created or tested on the disk.
    std::u16string GetCommonFolder();
    // The user's documents folder; empty when the system does not tell it.
    std::u16string GetPersonalFolder() const;

    // The three parts of GetCommonFolder; each empty when it cannot be had.
    std::u16string GetCommonDocumentsFolder() const;
    std::u16string GetProductFolderName();
    std::u16string GetSubFolderName();

private:
    std::u16string GetDescriptionString(int id);

    std::unique_ptr<CResourceHandler> m_resources;
    CDeviceDescription_PlugIn* m_description;
    int m_subFolderStringId;
};

} // namespace Zqpf
