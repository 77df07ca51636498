/*
 * Packs a job's submission time, user and machine into a fixed byte record and spells that record
 * out as a hexadecimal file name. SetJobInfo has to run before GetFileName, which reads nothing
 * but the stored record; IsFileName judges a name by its form alone and needs no record.
 */
#include "framework/jobheader/CJobInfoFileName.h"

#include <algorithm>

namespace Zqpf {

namespace {

constexpr char16_t kDigits[] = u"0123456789ABCDEF";
constexpr std::u16string_view kExtension = u".fif";

void Put16(BYTE* at, WORD value)
{
    // Written byte by byte, so the odd offsets 7, 9 and 51 need no alignment.
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
}

std::u16string_view TextOf(LPCWSTR text)
{
    // A view built from a null pointer is undefined, so null becomes an empty view first.
    return text ? std::u16string_view(text) : std::u16string_view();
}

// `text` into `units` code units of the record, ended by a zero: `keepEnd` keeps a long text's
// end, otherwise its start.
void PutName(BYTE* at, size_t units, std::u16string_view text, bool keepEnd)
{
    const size_t room = units - 1;
    if (text.size() > room) text = keepEnd ? text.substr(text.size() - room) : text.substr(0, room);
    // No zero is written here: the caller has cleared the record, and `room` leaves the last unit
    // untouched.
    for (size_t i = 0; i < text.size(); ++i) Put16(at + 2 * i, static_cast<WORD>(text[i]));
}

} // namespace

HRESULT CJobInfoFileName::GetFileName(std::u16string* name) const
{
    if (!m_set || !name) return E_FAIL;
    std::u16string made;
    made.reserve(kNameLength);
    for (BYTE byte : m_record) {
        made += kDigits[byte >> 4];
        made += kDigits[byte & 0xF];
    }
    made += kExtension;
    *name = std::move(made);
    return S_OK;
}

int CJobInfoFileName::SetJobInfo(const JOB_INFO_1W& job)
{
    m_record.fill(0);
    BYTE* r = m_record.data();
    const SYSTEMTIME& t = job.Submitted;
    Put16(r, t.wYear);
    r[2] = static_cast<BYTE>(t.wMonth);
    r[3] = static_cast<BYTE>(t.wDay);
    r[4] = static_cast<BYTE>(t.wHour);
    r[5] = static_cast<BYTE>(t.wMinute);
    r[6] = static_cast<BYTE>(t.wSecond);
    Put16(r + 7, t.wMilliseconds);
    PutName(r + kUserNameOffset, kUserNameUnits, TextOf(job.pUserName), true);
    PutName(r + kMachineNameOffset, kMachineNameUnits, TextOf(job.pMachineName), false);
    m_set = true;
    return 0;
}

bool CJobInfoFileName::IsFileName(std::u16string_view name)
{
    // The length test comes first: it keeps substr and the 166-character range below within the
    // name.
    if (name.size() != kNameLength || name.substr(2 * kRecordSize) != kExtension) return false;
    return std::all_of(name.begin(), name.begin() + 2 * kRecordSize,
                       [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'); });
}

} // namespace Zqpf
