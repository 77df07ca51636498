#include "render/shell/job/stream/generated_page.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/XLDddFile.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/files/files.h"
#include "render/engine/global_memory.h"
#include "render/engine/stream/XLCoverSheet.h"
#include "render/shell/job/stream/fax_sets.h"
#include "render/shell/job/stream/marking_run.h"

#include "framework/foundation/outside_library.h"

#include "platform/fileapi.h"
#include "platform/handles.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The driver file is read in small reads and written on in pieces of 16 KB.
constexpr DWORD kFileRead = 512;
constexpr DWORD kFilePiece = 16 * 1024;

// The UTF-16 text of a field of `size` bytes, up to its terminator (or the field's end).
std::u16string FieldText(const BYTE* field, DWORD size)
{
    std::u16string text;
    for (DWORD at = 0; at + 1 < size; at += 2) {
        char16_t c = 0;
        std::memcpy(&c, field + at, 2);
        if (!c) break;
        text.push_back(c);
    }
    return text;
}

} // namespace

XLSetDestination XLReadSetDestination(const BYTE* setBuffer)
{
    XLSetDestination d;
    if (!setBuffer) return d;
    WORD flag = 0, selector = 0;
    std::memcpy(&flag, setBuffer + kXLSetFlagOffset, 2);
    std::memcpy(&selector, setBuffer + kXLSetPrefixOffset, 2);
    d.flag = flag;
    d.prefixSelector = selector;
    for (int t = 0; t < 3; ++t)
        d.texts[t] = FieldText(setBuffer + kXLSetRecordTextOffsets[t], kXLSetRecordTextSizes[t]);
    d.texts[3] = FieldText(setBuffer + kXLSetRecordSize, kXLSetFirstTextSize);
    d.texts[4] = FieldText(setBuffer + kXLSetRecordSize + kXLSetFirstTextSize, kXLSetSecondTextSize);
    return d;
}

int XLEmitFileNameStamp(XLPDEV* pdev)
{
    if (!pdev) return -1;
    std::vector<BYTE> record;
    const int size = XLBuildFileNameStamp(pdev, &record);
    if (size < 0) return -1;
    if (size == 0) return 0;
    return XLPageStoreWrite(pdev, static_cast<DWORD>(record.size()), record.data());
}

int XLEmitDriverFileData(XLPDEV* pdev)
{
    if (!pdev || !pdev->deviceData) return -1;
    CXLBufferPtr<WCHAR> name(XLDddGetEntry(&pdev->deviceData->keys, kXLDddFieldTexts, 0));
    // The device data names a file of the driver's own folder, nothing else.
    if (!name || !Zqpf::IsBareLibraryName(name.get())) return -1;
    // The driver's folder is where its files lie, the device data among them (the driver's
    // main file need not be a library there, so its path does not tell the folder).
    CXLBufferPtr<WCHAR> deviceData(XLFindDddFile(pdev->printer));
    if (!deviceData) return -1;
    std::u16string path(deviceData.get());
    const size_t slash = path.find_last_of(u"\\/");
    if (slash == std::u16string::npos) return -1;
    path.resize(slash + 1);
    path += name.get();
    // Jobs of the printer read the file side by side; none of them may make or change it.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    std::unique_ptr<BYTE[]> piece(new (std::nothrow) BYTE[kFilePiece]);
    int result = piece ? 0 : -1;
    DWORD filled = 0;
    while (result == 0) {
        DWORD read = 0;
        if (!XLReadFile(file, piece.get() + filled, kFileRead, &read)) {
            result = -1;
            break;
        }
        filled += read;
        const bool last = read < kFileRead;
        if (filled == kFilePiece || (last && filled > 0)) {
            result = XLPageStoreWrite(pdev, filled, piece.get());
            filled = 0;
        }
        if (last) break;
    }
    CloseHandle(file);
    return result;
}

int XLEmitHeaderFooter(XLPDEV* pdev, const BYTE* setBuffer)
{
    if (!pdev || !setBuffer) return -1;
    XLHeaderFooterSettings settings{};
    if (XLReadHeaderFooterSettings(pdev, &settings) != 0) return -1;
    // The settings' fields are copied out: the record is packed, so its texts need not lie
    // where UTF-16 may be read in place.
    const std::u16string senderCode = FieldText(settings.value1805, sizeof settings.value1805);
    const std::u16string destinations = FieldText(settings.block1806, sizeof settings.block1806);
    const std::u16string texts[4] = {FieldText(settings.block1820, sizeof settings.block1820),
                                     FieldText(settings.block1821, sizeof settings.block1821),
                                     FieldText(settings.block1822, sizeof settings.block1822),
                                     FieldText(settings.block1823, sizeof settings.block1823)};
    XLCoverSettings cover{};
    cover.variant = settings.value1804;
    cover.senderCode = senderCode.c_str();
    cover.destinations = destinations.c_str();
    cover.option1807 = settings.value1807;
    cover.option1808 = settings.value1808;
    cover.option1809 = settings.value1809;
    for (int i = 0; i < 4; ++i) cover.texts[i] = texts[i].c_str();
    cover.severalDestinations = static_cast<DWORD>(settings.count379);

    const XLSetDestination set = XLReadSetDestination(setBuffer);
    XLCoverDestination destination{};
    destination.flag = set.flag;
    destination.prefixSelector = set.prefixSelector;
    for (int i = 0; i < 5; ++i) destination.texts[i] = set.texts[i].c_str();

    const std::u16string outside = XLGetEffectiveText(pdev, 5141);
    const std::u16string international = XLGetEffectiveText(pdev, 5143);
    const XLCoverPrefixes prefixes{outside.c_str(), international.c_str()};

    const int bound = XLMeasureCoverSheetText(&destination, &cover, &prefixes);
    if (bound < 0) return -1;
    std::vector<BYTE> record;
    record.reserve(static_cast<size_t>(bound));
    const int size = XLBuildCoverSheetText(&destination, &cover, &prefixes, pdev, nullptr, &record);
    if (size < 0 || size > bound) return -1;
    return XLPageStoreWrite(pdev, static_cast<DWORD>(record.size()), record.data());
}
