#pragma once
// CDevCapsCache: stored DeviceCapabilities answers of one printer, per user and per printer.
//
// Applications ask DeviceCapabilities often and in bursts (a count, then the data, for several
// indexes), and a full answer needs a bound settings model. The cache keeps answers so that
// most queries are answered without one. Three kinds of copies:
//   - a short-term entry per user, good for about ten seconds (a burst of queries);
//   - a long-term printer copy in the printer's data, written when the printer's own settings
//     are refreshed;
//   - a long-term user copy per user, good while it carries the time stamp of the printer copy.
// For the paper indexes the spooler's forms database is watched as well: a change of the
// database (the last-write time of its registry key) makes the paper copies stale.
//
// Where things live. User side: P\DriverSettings\Capabilities below HKEY_CURRENT_USER, where P
// is the printer's per-user key (GetPrinterUserKey); printer side: the printer data key
// "PrinterDriverData\DriverSettings\Capabilities". An entry is a sub key of a capabilities key
// named by the entry name ("DC_PAPERS", ...; long-term copies add "_LONGTIME"; the PostScript
// machine collate entry is "DC_COLLATE_LOCALMACHINE"), with the values
//   "Data"        REG_BINARY  the answer's output bytes, as DeviceCapabilities returns them
//                             (absent for value answers)
//   "Result"      REG_DWORD   the count or value DeviceCapabilities returns
//   "UpdateTime"  REG_BINARY  short-term entries: SYSTEMTIME (16 bytes, UTC) of the store;
//                             long-term copies: FILETIME (8 bytes) of the printer copy's refresh
// and each capabilities key may hold "FormDBTime" (REG_BINARY, 8 bytes): the last-write time of
// HKLM "SYSTEM\CurrentControlSet\Control\Print\Forms" that the paper copies were built against.
//
// No lock: processes and users that read and write the copies do not coordinate. An entry is
// written value by value ("Data", then "Result", then its time stamp), and a reader tests the
// time stamp before it reads the values. The object keeps no answers in memory; its printer
// copy time and forms time carry from the unbound to the bound pass of one query, and its
// forms-clock flag from one query to the next.
//
// User-side writes happen only below an existing per-user key of the printer: the cache never
// creates that key (EnsurePrinterUserKey does, with its default value). Reads are bounded: "Data" is copied
// only into a buffer of the size the caller gives and only when the value fits it whole; a stored time stamp
// or value of another size counts as missing. Whether "Data" agrees with "Result" is for the capability
// object to check (it knows the size of an element); a disagreeing entry is stale. Every failure is a plain
// false: the caller then computes the answer. Registry and spooler errors never throw.
//
// The virtual operations keep their declaration order (0 to 17 below); Now follows them.

#include "platform/types.h"

#include <string>

namespace Zqpf {

class CDevCapsCache
{
public:
    // The suffix of long-term copies and the machine collate entry's name.
    static constexpr const WCHAR* kLongTermSuffix = u"_LONGTIME";
    static constexpr const WCHAR* kMachineCollateEntry = u"DC_COLLATE_LOCALMACHINE";

    // `printer` is borrowed for the object's life. `stampPrinterCopies`: whether this object's
    // printer-copy writes renew the copies' time stamp (making every user's copy stale). The
    // creation time, taken now, is the stamp this object writes.
    CDevCapsCache(HANDLE printer, BYTE stampPrinterCopies);
    CDevCapsCache(const CDevCapsCache&) = delete;
    CDevCapsCache& operator=(const CDevCapsCache&) = delete;

    // 0.
    virtual ~CDevCapsCache();
    // 1. Fails when the printer's per-user key does not exist. With data: "Data" (size bytes),
    // then, only if that worked, "Result"; without data: "Result". With `stamp`, a successful
    // write is stamped (StampUserEntry).
    virtual bool WriteUserEntry(const std::u16string& name, const void* data, DWORD size, DWORD result,
                                bool stamp);
    // 2. Fails when the per-user key does not exist. With data: "Data" into `data`, whose
    // capacity is *size on entry (a value that does not fit whole is missing), *size receiving
    // its length, then, only if that worked, "Result"; without data: "Result". *size and
    // *result are changed only on success.
    virtual bool ReadUserEntry(const std::u16string& name, void* data, DWORD* size, DWORD* result);
    // 3, 4. As 1 and 2 on the printer side; a stamped write calls StampPrinterEntry. Writing
    // needs a printer handle with the administer right.
    virtual bool WritePrinterEntry(const std::u16string& name, const void* data, DWORD size, DWORD result,
                                   bool stamp);
    virtual bool ReadPrinterEntry(const std::u16string& name, void* data, DWORD* size, DWORD* result);
    // 5. A short-term entry is recent when its 16-byte "UpdateTime" can be read and
    // IsRecentStamp(it, now) holds. False without the per-user key.
    virtual bool IsUserEntryRecent(const std::u16string& name);
    // 6. A long-term user copy (`name` with its suffix) below `userKey` is current when its
    // 8-byte "UpdateTime" and the printer copy's are both read and equal; the printer copy's is
    // kept as the printer copy time (cleared first). With `checkForms`, a current copy must
    // also have been built against the present forms database: the forms-clock flag is set, the
    // forms time to record cleared, and the answer becomes true only when the forms key's
    // last-write time lies before now (the flag is then cleared) and equals the user's
    // "FormDBTime"; when it lies before now but differs, it becomes the forms time to record.
    // A forms key that cannot be read leaves the answer false and the flag set.
    virtual bool IsUserCopyCurrent(const std::u16string& userKey, const std::u16string& name,
                                   bool checkForms);
    // 7. The printer's "FormDBTime" equals the forms key's last-write time, which lies before
    // now. The forms-clock flag is set first and cleared when the last-write time lies before
    // now. False when the value or the key cannot be read.
    virtual bool IsPrinterFormsTimeCurrent();
    // 8, 9. The registry path (below HKEY_CURRENT_USER) of a user entry, and the printer data
    // sub key (below "PrinterDriverData") of a printer entry.
    virtual std::u16string MakeUserEntryKey(const std::u16string& userKey, const std::u16string& name);
    virtual std::u16string MakePrinterEntryKey(const std::u16string& name);
    // 10. With the stamp flag, writes the creation time as the printer entry's 8-byte
    // "UpdateTime"; without it writes nothing and answers true.
    virtual bool StampPrinterEntry(const std::u16string& name);
    // 11. Writes the printer copy time (when not zero) as the user entry's 8-byte "UpdateTime".
    virtual void StampUserCopy(const std::u16string& name);
    // 12. Writes the forms key's last-write time as the printer's "FormDBTime".
    virtual bool StorePrinterFormsTime();
    // 13. Writes the forms time to record (when not zero) as the user's "FormDBTime", when the
    // per-user key exists.
    virtual void StoreUserFormsTime();
    // 14. The printer's level-4 attributes hold PRINTER_ATTRIBUTE_LOCAL.
    virtual bool IsLocalPrinter();
    // 15. The forms-clock flag: the forms key's last-write time was not before now at the last
    // test.
    virtual bool IsFormsClockAhead();
    // 16. The printer's per-user key path into `key`, and whether that key exists. `key` is
    // filled whenever the path can be made.
    virtual bool GetUserKey(std::u16string& key);
    // 17. Writes now as the user entry's 16-byte SYSTEMTIME "UpdateTime".
    virtual void StampUserEntry(const std::u16string& name);

    // The current UTC time. Tests replace it.
    virtual FILETIME Now();

    // The freshness rule of short-term entries: the same year, month, day and hour, and the
    // seconds within the hour of `now` minus those of `stored`, as an unsigned 32-bit
    // difference, below 11. An entry stored later in the hour than now is not recent, one of
    // the previous hour never is; the day of the week and the milliseconds are ignored.
    static bool IsRecentStamp(const SYSTEMTIME& stored, const SYSTEMTIME& now);

    HANDLE GetPrinter() const { return m_printer; }
    FILETIME GetCreationTime() const { return m_creationTime; }
    FILETIME GetPrinterCopyTime() const { return m_printerCopyTime; }
    FILETIME GetFormsTimeToRecord() const { return m_formsTimeToRecord; }

private:
    // The forms key's last-write time; false when the key cannot be opened or queried.
    bool GetFormsKeyTime(FILETIME& time);
    // The printer's capabilities data key, and the user's capabilities key below `userKey`.
    static std::u16string PrinterCapabilitiesKey();
    static std::u16string UserCapabilitiesKey(const std::u16string& userKey);
    static bool ReadFileTime(const std::u16string& keyPath, const std::u16string& name, FILETIME& out);
    bool ReadPrinterFileTime(const std::u16string& subKey, const std::u16string& name, FILETIME& out);

    HANDLE m_printer;
    BYTE m_formsClockAhead = 0;
    BYTE m_stampPrinterCopies;
    FILETIME m_printerCopyTime{};
    FILETIME m_formsTimeToRecord{};
    FILETIME m_creationTime{};
};

} // namespace Zqpf
