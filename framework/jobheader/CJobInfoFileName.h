#pragma once
// CJobInfoFileName: the name of a job's job-information file, which the UI plug-in writes when
// it cannot hand the job's render data to the renderer by escape, and which the renderer reads
// when it renders the job. Both sides work the name out of the spooler's level-1 record of the
// job, so it depends only on what both read there: the submission time, the user and the
// machine.
//
// The record (83 little-endian bytes, zero before it is set):
//   0  u16 year   2 month   3 day   4 hour   5 minute   6 second   7 u16 milliseconds
//   9  the user name, 21 UTF-16 code units ended by a zero: a name of up to 20 whole, a longer
//      one by its last 20
//   51 the machine name, 16 UTF-16 code units ended by a zero: its first 15 at most
// The name is the record's bytes in order, each as two upper-case hexadecimal digits (166),
// followed by ".fif".
//
// Anyone who can read the spooler's job list can work the name out: the file is made and read
// through the owner-only file calls (platform/owner_file.h), never trusted by its name alone.
// The virtual operations keep their order.

#include "platform/spooler.h"
#include "platform/types.h"

#include <array>
#include <string>
#include <string_view>

namespace Zqpf {

// The largest job-information file the renderer reads: a render data block of the job with
// its fax cover page. A larger block goes by the capture job or not at all.
inline constexpr ULONGLONG kJobInfoFileLargest = 16u << 20;

class CJobInfoFileName
{
public:
    static constexpr size_t kRecordSize = 83;
    static constexpr size_t kUserNameOffset = 9;
    static constexpr size_t kUserNameUnits = 21;
    static constexpr size_t kMachineNameOffset = 51;
    static constexpr size_t kMachineNameUnits = 16;
    // 166 hexadecimal digits and ".fif".
    static constexpr size_t kNameLength = 2 * kRecordSize + 4;

    CJobInfoFileName() = default;
    virtual ~CJobInfoFileName() = default;

    // S_OK with the name in *name; E_FAIL, *name unchanged, before SetJobInfo.
    virtual HRESULT GetFileName(std::u16string* name) const;
    // Clears the record and fills it from the job's level-1 information (null strings count as
    // empty); marks it set. 0.
    virtual int SetJobInfo(const JOB_INFO_1W& job);

    const std::array<BYTE, kRecordSize>& Record() const { return m_record; }

    // True when `name` has the form of a job-information file's name: 166 upper-case
    // hexadecimal digits and ".fif", nothing else (no folder, no drive).
    static bool IsFileName(std::u16string_view name);

private:
    std::array<BYTE, kRecordSize> m_record{};
    bool m_set = false;
};

} // namespace Zqpf
