#include "host/watermark_command.h"

#include "host/sample_settings.h"

#include "framework/ddm/watermarks/CWaterMarkPreDef.h"
#include "framework/ddm/watermarks/CWaterMarkUserDef.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/CDataMgr.h"

#include "platform/errors.h"
#include "platform/gdi.h"

#include <cstdio>
#include <string>
#include <vector>

namespace plvhost {

namespace {

struct CStores
{
    CSampleSettings settings;
    Zqpf::CDataMgr data;
    Zqpf::CWaterMarkPreDef* predefined = nullptr;
    Zqpf::CWaterMarkUserDef* user = nullptr;

    bool Open()
    {
        std::string error;
        if (!settings.Open(false, &error)) {
            if (!error.empty()) std::fprintf(stderr, "plvhost: %s\n", error.c_str());
            return false;
        }
        data.SetDeviceModelMgr(&settings.Manager());
        predefined = Zqpf::CWaterMarkPreDef::GetInstance(&data);
        user = Zqpf::CWaterMarkUserDef::GetInstance(&data);
        if (!predefined || !user) {
            std::fprintf(stderr, "plvhost: the watermark stores cannot be opened\n");
            return false;
        }
        return true;
    }
};

void PrintSettings(Zqpf::CDataMgr& data)
{
    for (const char* setting : {"wmName", "wmType", "wmText", "wmBitmap", "wmTimeFormat"}) {
        std::string value;
        (void)data.GetOptionString(setting, value);
        std::printf("  %s = %s\n", setting, value.c_str());
    }
    LOGFONTW font{};
    DWORD size = sizeof(font);
    if (data.GetFeatureData("wmLogfont", &font, &size) == S_OK)
        std::printf("  wmLogfont = %s, height %d, weight %d%s\n",
                    Zqpf::WStringToUtf8(std::u16string(font.lfFaceName)).c_str(), int(font.lfHeight),
                    int(font.lfWeight), font.lfItalic ? ", italic" : "");
    for (const char* setting : {"wmColor", "wmAngle", "wmDensity", "wmScale"}) {
        INT value = 0;
        (void)data.GetOptionInt(setting, value);
        std::printf("  %s = %d\n", setting, value);
    }
    for (const char* setting :
         {"wmPosition", "wmHorizontal", "wmVertical", "wmRepeatOnWholePage", "wmBorder"}) {
        std::string value;
        (void)data.GetOptionString(setting, value);
        std::printf("  %s = %s\n", setting, value.c_str());
    }
}

} // namespace

int RunWatermarksCommand()
{
    CStores stores;
    if (!stores.Open()) return 1;
    std::printf("Predefined watermarks (%u):\n", stores.predefined->GetCount());
    for (const std::u16string& name : stores.predefined->GetNameList())
        std::printf("  %s\n", Zqpf::WStringToUtf8(name).c_str());
    std::vector<std::u16string> names;
    if (stores.user->GetNameList(names) != S_OK) {
        std::fprintf(stderr, "plvhost: the user's watermarks cannot all be read\n");
        return 1;
    }
    std::printf("User watermarks (%zu of at most %u):\n", names.size(),
                stores.user->GetMaxCount(&stores.data));
    for (const std::u16string& name : names) std::printf("  %s\n", Zqpf::WStringToUtf8(name).c_str());
    return 0;
}

int RunWatermarkCommand(const std::string& action, const std::string& nameText)
{
    CStores stores;
    if (!stores.Open()) return 1;
    const std::u16string name = Zqpf::Utf8ToWString(nameText);
    if (action == "delete-all") {
        if (stores.user->DeleteAll(&stores.data) != S_OK) {
            std::fprintf(stderr, "plvhost: the user's watermarks cannot all be deleted\n");
            return 1;
        }
        std::printf("Deleted every user watermark\n");
        return 0;
    }
    if (action == "delete") {
        if (stores.user->Delete(name) != S_OK) {
            std::fprintf(stderr, "plvhost: no user watermark \"%s\"\n", nameText.c_str());
            return 1;
        }
        std::printf("Deleted the user watermark \"%s\"\n", nameText.c_str());
        return 0;
    }
    if (action == "save") {
        if (stores.predefined->IsExist(name)) {
            std::fprintf(stderr, "plvhost: \"%s\" is a predefined watermark's name\n", nameText.c_str());
            return 1;
        }
        if (stores.user->Save(&stores.data, name) != S_OK) {
            std::fprintf(stderr, "plvhost: the user watermark \"%s\" cannot be kept (at most %u marks)\n",
                         nameText.c_str(), stores.user->GetMaxCount(&stores.data));
            return 1;
        }
        std::printf("Kept the current watermark as \"%s\"\n", nameText.c_str());
        return 0;
    }
    // load
    const bool predefined = stores.predefined->Load(&stores.data, name) == S_OK;
    if (!predefined && stores.user->Load(&stores.data, name) != S_OK) {
        std::fprintf(stderr, "plvhost: no watermark \"%s\"\n", nameText.c_str());
        return 1;
    }
    std::printf("%s watermark \"%s\":\n", predefined ? "Predefined" : "User", nameText.c_str());
    PrintSettings(stores.data);
    return 0;
}

} // namespace plvhost
