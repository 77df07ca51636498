#pragma once
// A file system that really fills up, for tests of what the driver does on a full disk.

#include <string>

namespace plvtest {

// Mounts a fresh tmpfs of `bytes` bytes (rounded up to whole pages by the system) on the host
// folder `folder` (created when missing) for the object's life; the destructor unmounts it and
// leaves the folder empty. The mount is made in a mount namespace of the test process's own
// when the process can have one, else on the machine (it lies inside the test's machine root
// and is detached at the end either way). Needs the right to mount (root): Ok() says whether
// the mount stands, Error() why not.
class CSmallFileSystem
{
public:
    // `extraOptions` ("nr_inodes=1": no file can be made at all) are added to the mount's.
    CSmallFileSystem(const std::string& folder, unsigned bytes, const std::string& extraOptions = {});
    ~CSmallFileSystem();
    CSmallFileSystem(const CSmallFileSystem&) = delete;
    CSmallFileSystem& operator=(const CSmallFileSystem&) = delete;

    bool Ok() const { return m_mounted; }
    const std::string& Error() const { return m_error; }

private:
    std::string m_folder;
    bool m_mounted = false;
    std::string m_error;
};

} // namespace plvtest
