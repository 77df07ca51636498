#include "platform/testing/small_file_system.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace plvtest {

namespace {

// Once per process: a mount namespace of its own, so that a mount never shows outside the test
// (a process with threads cannot have one; its mounts then lie on the machine).
void OwnMountNamespace()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (::unshare(CLONE_NEWNS) == 0) (void)::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    });
}

} // namespace

CSmallFileSystem::CSmallFileSystem(const std::string& folder, unsigned bytes, const std::string& extraOptions)
    : m_folder(folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    OwnMountNamespace();
    std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (!extraOptions.empty()) options += "," + extraOptions;
    if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
        m_mounted = true;
    } else {
        m_error = std::string("mount tmpfs on ") + folder + ": " + std::strerror(errno);
    }
}

CSmallFileSystem::~CSmallFileSystem()
{
    if (m_mounted) (void)::umount2(m_folder.c_str(), MNT_DETACH);
}

} // namespace plvtest
