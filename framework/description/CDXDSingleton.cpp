#include "framework/description/CDXDSingleton.h"

#include "framework/description/CDXDAccess.h"
#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CDxdImage.h"
#include "framework/description/CDxdTree.h"
#include "framework/description/CPreConfigInfo.h"
#include "framework/description/description_stamp.h"
#include "framework/foundation/CCriticalSection2.h"
#include "framework/foundation/CDriverInfo.h"
#include "framework/foundation/CDxdFileInfo.h"
#include "framework/foundation/strings.h"

#include "platform/fileapi.h"
#include "platform/reset.h"

#include <vector>

namespace Zqpf {

namespace {

constexpr INT32 kCachePlaces = 2; // 0 the description folder, 1 the user's temporary folder

CCriticalSection2 g_lock;

class CLock : public CCriticalSection2Guard
{
public:
    CLock() : CCriticalSection2Guard(g_lock) {}
};

// Holds the instance from its first use to process exit.
std::unique_ptr<CDXDSingleton>& Instance()
{
    static std::unique_ptr<CDXDSingleton> instance;
    return instance;
}

void ResetSingleton()
{
    std::unique_ptr<CDXDSingleton> old;
    {
        CLock lock;
        old = std::move(Instance());
    }
}

const bool kRegistered = (PlvAddResetHook(&ResetSingleton), true);

// Deletes the pre-configuration's temporary file however its loading ends.
class CTemporaryFile
{
public:
    explicit CTemporaryFile(std::u16string path) : m_path(std::move(path)) {}
    ~CTemporaryFile() { DeleteFileW(m_path.c_str()); }
    CTemporaryFile(const CTemporaryFile&) = delete;
    CTemporaryFile& operator=(const CTemporaryFile&) = delete;
    const std::u16string& Path() const { return m_path; }

private:
    std::u16string m_path;
};

} // namespace

CDXDSingleton* CDXDSingleton::GetInstance()
{
    CLock lock;
    std::unique_ptr<CDXDSingleton>& instance = Instance();
    if (!instance) instance.reset(new CDXDSingleton());
    return instance.get();
}

CDXDSingleton::CDXDSingleton() = default;

CDXDSingleton::~CDXDSingleton()
{
    CLock lock;
    m_description.reset();
}

CDeviceDescription_PlugIn* CDXDSingleton::Get(HANDLE printer)
{
    CLock lock;
    m_printer = printer;
    if (!m_description) m_description = LoadDescription();
    return m_description.get();
}

HANDLE CDXDSingleton::GetPrinter() const
{
    CLock lock;
    return m_printer;
}

DWORD CDXDSingleton::ComputeStamp(const CDxdFileInfo& files, const std::u16string& configPath) const
{
    std::vector<std::u16string> paths;
    for (UINT32 i = 0; i < files.GetCount(); ++i) paths.push_back(files.GetFileName(static_cast<INT32>(i)));
    // The included files count too: an installation replaces only the files that changed, so
    // an include can change while the main description keeps its time.
    for (std::u16string& include : GetDependentFilesByExt(files.GetPrinter(), u".dxh"))
        paths.push_back(std::move(include));
    paths.push_back(configPath);
    return ComputeDescriptionStamp(paths);
}

bool CDXDSingleton::WriteCache(const CDxdFileInfo& files, const CDxdImage& image, DWORD stamp) const
{
    for (INT32 place = 0; place < kCachePlaces; ++place) {
        const std::u16string path = files.GetCacheFilePath(place);
        if (image.Write(path.c_str(), CDxdImage::EKind::Cache, stamp)) return true;
    }
    return false;
}

std::unique_ptr<CDeviceDescription_PlugIn> CDXDSingleton::LoadDescription() const
{
    const HANDLE printer = m_printer;
    const CDxdFileInfo files(printer);
    const std::u16string configPath = GetDependentFileByExt(printer, u".cfg");
    const DWORD stamp = ComputeStamp(files, configPath);

    CDxdImage image;
    bool cached = false;
    if (files.GetCount() > 0) {
        for (INT32 place = 0; place < kCachePlaces && !cached; ++place) {
            const std::u16string path = files.GetCacheFilePath(place);
            CDxdImage candidate(path.c_str(), CDxdImage::EKind::Cache);
            if (!candidate.IsEmpty() && candidate.GetStamp() == stamp) {
                image = std::move(candidate);
                cached = true;
            }
        }
    }

    if (!cached) {
        // With no description file the tree's constructor throws the parser's missing-file error.
        CDxdTree tree(files.GetFileName(0).c_str());
        for (UINT32 i = 1; i < files.GetCount(); ++i)
            tree.Load(files.GetFileName(static_cast<INT32>(i)).c_str());
        CPreConfigInfo preConfig(printer, configPath.c_str());
        std::u16string constraintFile;
        if (preConfig.CreateConstraintFile(constraintFile)) {
            const CTemporaryFile file(constraintFile);
            tree.Load(file.Path().c_str());
        }
        image = CDxdImage(tree);
        // A description that cannot be written (too large for the stored format, or no
        // writable place) is simply used from memory.
        (void)WriteCache(files, image, stamp);
    }

    auto description = std::make_unique<CDeviceDescription_PlugIn_bin>(std::move(image));
    description->SetDescriptionFolder(files.GetFileName(0).c_str());
    description->SetStamp(stamp);
    return description;
}

std::u16string GetDriverRegistryPath(HANDLE printer)
{
    const CDXDAccess access(CDXDSingleton::GetInstance()->Get(printer));
    std::string subKey;
    // An empty value would make "Software" itself the store's root, whose other keys the
    // clean-up of vanished printers would then look at; it counts as missing.
    if (!access.GetValue(nullptr, "*RegSubKey:", 0, subKey)) subKey.clear();
    return DriverRegistryPathOf(subKey);
}

std::u16string DriverRegistryPathOf(const std::string& subKey)
{
    if (subKey.empty()) return u"Software\\Undefined\\Print Driver Data";
    return u"Software\\" + Utf8ToWString(subKey);
}

} // namespace Zqpf
