/*
 * Lists the sample printer's settings by identifier, or writes ID=VALUE assignments into the
 * DEVMODE held by one CSampleSettings and shows their effect. RunDdmCommand opens the settings
 * with a manager it supplies, then either calls ListSettings or passes each parsed assignment to
 * WriteSetting. Reading and writing both ask the manager for the identifier's kind first, and that
 * kind selects the integer, string or LOGFONT path. WriteSetting learns what a write did by
 * comparing a Snapshot of the feature options taken before it with one taken after.
 */
#include "host/ddm_command.h"

#include "framework/ddm/CDdmAdapter_SimpleMap.h"
#include "framework/ddm/CDeviceModelMgrDdm.h"
#include "framework/ddm/adapters/CDdmAdpt_Password.h"
#include "framework/foundation/strings.h"
#include "framework/model/devmodels/CDeviceModel.h"

#include "host/sample_settings.h"
#include "host/type_names.h"

#include "models/sample_model.h"

#include "platform/errors.h"

#include <cstdio>
#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace plvhost {

namespace {

using Zqpf::CDdmAdapter;
using Zqpf::CDeviceModelMgrDdm;

constexpr const char* kHidden = "(hidden)";

// The adapter's class as the code names it, without the namespace.
std::string ClassName(const CDdmAdapter& adapter)
{
    // typeid on a reference to a polymorphic object yields the dynamic type, so a caller holding a
    // plain CDdmAdapter still gets the derived adapter's name.
    return ClassNameOf(typeid(adapter));
}

std::string AnswerText(HRESULT hr)
{
    if (hr == S_OK) return "S_OK";
    if (hr == S_FALSE) return "S_FALSE";
    char text[32];
    // Answers other than S_OK and S_FALSE carry their number: E_FAIL becomes "E_FAIL
    // (0x80004005)", 19 characters, which fits the 32-byte buffer.
    std::snprintf(text, sizeof(text), "%s (0x%08X)", hr == E_FAIL ? "E_FAIL" : "failed",
                  static_cast<unsigned>(hr));
    return text;
}

// Only the first value of the *Security attribute decides. An empty feature name, a failed lookup
// and an empty list all count as not encrypted.
bool IsEncryptedFeature(CDeviceModelMgrDdm& manager, const std::string& feature)
{
    std::list<std::string> security;
    return !feature.empty() && manager.GetFeatureAttributeString(feature, "*Security:", security) == S_OK &&
           !security.empty() && security.front() == "Encrypt";
}

// A password, or a declared setting of a feature kept encrypted: its value is never shown.
bool IsSecret(CDeviceModelMgrDdm& manager, WORD id)
{
    CDdmAdapter* adapter = manager.FindAdapter(id);
    if (!adapter) return false;
    if (dynamic_cast<Zqpf::CDdmAdpt_Password*>(adapter)) return true;
    std::string feature;
    INT dataType = 0;
    DWORD bytes = 0;
    // The order of the && terms matters: GetValueInfo fills in the feature name that
    // IsEncryptedFeature then looks up. An adapter of another class than these two is not secret.
    return dynamic_cast<Zqpf::CDdmAdapter_SimpleMap*>(adapter) &&
           adapter->GetValueInfo(id, feature, &dataType, &bytes) && IsEncryptedFeature(manager, feature);
}

std::string KindText(INT kind, DWORD size)
{
    switch (kind) {
    case Zqpf::kDdmKindInteger:
        return "integer, " + std::to_string(size) + " bytes";
    case Zqpf::kDdmKindString:
        return "text, " + std::to_string(size) + " characters";
    case Zqpf::kDdmKindLogFont:
        return "LOGFONT, " + std::to_string(size) + " bytes";
    default:
        return "kind " + std::to_string(kind) + ", " + std::to_string(size);
    }
}

// Reads one setting through the getter for its kind. A kind other than the three handled here
// leaves hr at E_FAIL, so the text becomes "(no value: E_FAIL (0x80004005))".
std::string ValueText(CDeviceModelMgrDdm& manager, DEVMODEW* dm, DWORD size, WORD id)
{
    INT kind = -1;
    const DWORD capacity = manager.GetDdmDataType(id, &kind);
    // This has to stay ahead of the getters, so that a secret is neither read into a local buffer
    // nor formatted.
    if (IsSecret(manager, id)) return kHidden;
    HRESULT hr = E_FAIL;
    if (kind == Zqpf::kDdmKindInteger) {
        INT value = 0;
        hr = manager.GetDdmIntValue(dm, size, id, &value);
        if (hr == S_OK) return std::to_string(value);
    } else if (kind == Zqpf::kDdmKindString) {
        // One byte more than the capacity, zero-filled: a text that uses all of the capacity still
        // ends in a NUL when the buffer is read as a C string.
        std::vector<char> buffer(size_t(capacity) + 1, '\0');
        DWORD length = capacity;
        hr = manager.GetDdmData(dm, size, id, buffer.data(), &length);
        if (hr == S_OK) return "\"" + Zqpf::AnsiToUtf8(buffer.data()) + "\"";
    } else if (kind == Zqpf::kDdmKindLogFont) {
        LOGFONTA font{};
        hr = manager.GetDdmLogFontA(id, &font);
        if (hr == S_OK) {
            // A face name filling the whole array would have no terminator, so the last byte is
            // forced to NUL before the array is read as a string.
            font.lfFaceName[LF_FACESIZE - 1] = '\0';
            return "\"" + Zqpf::AnsiToUtf8(font.lfFaceName) + "\", height " + std::to_string(font.lfHeight) +
                   ", weight " + std::to_string(font.lfWeight);
        }
    }
    return "(no value: " + AnswerText(hr) + ")";
}

int ListSettings(CSampleSettings& sample, CDeviceModelMgrDdm& manager)
{
    DEVMODEW* dm = sample.Devmode();
    const DWORD size = sample.DevmodeSize();
    std::list<WORD> ids;
    manager.GetSupportedIds(ids);
    std::string language;
    (void)manager.GetOptionString("PDLKind", language);
    std::printf(
        "Settings by identifier of the printer \"%s\" (printer language %s): %zu identifiers from %zu "
        "adapters\n",
        Zqpf::WStringToUtf8(plvmodels::kSampleModelName).c_str(), language.c_str(), ids.size(),
        manager.GetAdapters().size());
    // The list is the adapters' lists one after the other: walk both, so that each line names
    // the adapter that listed the identifier.
    auto next = ids.begin();
    for (const std::unique_ptr<CDdmAdapter>& adapter : manager.GetAdapters()) {
        std::list<WORD> listed;
        adapter->AppendSupportedIds(listed);
        for (WORD id : listed) {
            // A mismatch means the two walks no longer describe the same order, so naming an
            // adapter for the remaining lines would be guesswork; the listing ends with exit code
            // 1.
            if (next == ids.end() || *next != id) {
                std::fprintf(stderr, "plvhost: the identifier list does not follow the adapters\n");
                return 1;
            }
            ++next;
            CDdmAdapter* serving = manager.FindAdapter(id);
            std::string who = ClassName(*adapter);
            if (serving && serving != adapter.get()) who += " (served by " + ClassName(*serving) + ")";
            INT kind = -1;
            const DWORD capacity = manager.GetDdmDataType(id, &kind);
            std::printf("  %5u  %-34s %-22s %s\n", static_cast<unsigned>(id), who.c_str(),
                        KindText(kind, capacity).c_str(), ValueText(manager, dm, size, id).c_str());
        }
    }
    // An identifier two adapters list is served by the first only: the other's setting cannot
    // be reached under it, which the description's author has to mend.
    for (const CDeviceModelMgrDdm::CIdCollision& collision : manager.GetIdCollisions())
        std::printf("Identifier %u is served by %s; %s lists it too and cannot be reached under it\n",
                    static_cast<unsigned>(collision.id), ClassName(*collision.serving).c_str(),
                    ClassName(*collision.passedOver).c_str());
    return 0;
}

// Every feature the manager answers for, with its option in the DEVMODE: the listed features
// and the public DEVMODE's fields. Secrets too: they are compared, never printed.
std::map<std::string, std::string> Snapshot(CDeviceModelMgrDdm& manager, DEVMODEW* dm, DWORD size)
{
    // A set, because the manager's list and the public model's list may name the same feature,
    // which needs to be queried only once.
    std::set<std::string> keywords;
    const char** list = nullptr;
    DWORD count = 0;
    if (manager.EnumFeatures(&list, &count) == S_OK)
        for (DWORD i = 0; i < count; ++i) keywords.insert(list[i]);
    if (Zqpf::CDeviceModel* publicModel =
            manager.GetModelContainer()->GetModel(Zqpf::CDeviceModelContainer::kPublicModel)) {
        if (publicModel->EnumFeatures(&list, &count) == S_OK)
            for (DWORD i = 0; i < count; ++i) keywords.insert(list[i]);
    }
    std::map<std::string, std::string> options;
    for (const std::string& keyword : keywords) {
        const char* option = nullptr;
        // A feature without a readable option is left out of the map, so WriteSetting can tell
        // "absent" from "present but empty".
        if (manager.GetOptionFromDevmode(dm, size, keyword.c_str(), &option) != S_OK || !option) continue;
        options[keyword] = option;
    }
    return options;
}

// Reads an optional minus sign, then decimal digits or "0x" and hexadecimal digits; the whole text
// must match. "-0x10" gives -16, while "0x" alone fails because it is too short for the prefix and
// 'x' is no decimal digit.
std::optional<long long> ParseNumber(const std::string& text)
{
    if (text.empty()) return std::nullopt;
    const bool negative = text[0] == '-';
    const std::string digits = negative ? text.substr(1) : text;
    const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    const std::string body = hex ? digits.substr(2) : digits;
    // Ten digits are the limit, so the sum cannot overflow: the largest results are 9999999999 in
    // decimal and 2^40 - 1 in hexadecimal. Callers check the narrower range they need.
    if (body.empty() || body.size() > 10) return std::nullopt;
    long long value = 0;
    for (char c : body) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        value = value * (hex ? 16 : 10) + digit;
    }
    return negative ? -value : value;
}

struct CAssignment
{
    WORD id;
    std::string value;
};

// Splits at the first '=', so "12=a=b" is identifier 12 with the value "a=b", and "12=" carries an
// empty value. Whether the value suits the setting is left to WriteSetting, which knows the kind.
std::optional<CAssignment> ParseAssignment(const std::string& argument)
{
    const size_t equals = argument.find('=');
    if (equals == std::string::npos || equals == 0) return std::nullopt;
    const std::string idText = argument.substr(0, equals);
    if (idText[0] == '-') return std::nullopt;
    const std::optional<long long> id = ParseNumber(idText);
    // The range check comes before the cast to WORD; without it 70000 would wrap to identifier
    // 4464.
    if (!id || *id < 1 || *id > 0xFFFF) return std::nullopt;
    return CAssignment{static_cast<WORD>(*id), argument.substr(equals + 1)};
}

// Writes one value; false when it was refused (reported on stderr or by the answer printed).
bool WriteSetting(CSampleSettings& sample, CDeviceModelMgrDdm& manager, const CAssignment& assignment)
{
    DEVMODEW* dm = sample.Devmode();
    const DWORD size = sample.DevmodeSize();
    const unsigned id = assignment.id;
    if (!manager.FindAdapter(assignment.id)) {
        std::fprintf(stderr, "plvhost: the printer serves no setting %u\n", id);
        return false;
    }
    INT kind = -1;
    const DWORD capacity = manager.GetDdmDataType(assignment.id, &kind);
    const bool secret = IsSecret(manager, assignment.id);
    const std::string shown = secret ? kHidden : assignment.value;
    // Must be taken before the write, since the manager writes into this same DEVMODE.
    const std::map<std::string, std::string> before = Snapshot(manager, dm, size);
    HRESULT hr = E_FAIL;
    if (kind == Zqpf::kDdmKindInteger) {
        const std::optional<long long> value = ParseNumber(assignment.value);
        if (!value || *value < INT32_MIN || *value > UINT32_MAX) {
            std::fprintf(stderr, "plvhost: setting %u takes a whole number, not \"%s\"\n", id, shown.c_str());
            return false;
        }
        // Accepts the signed and the unsigned spelling of a 32-bit value: -1 and 4294967295 both
        // arrive at the adapter as -1.
        hr = manager.SetDdmIntValue(dm, size, assignment.id, static_cast<INT>(static_cast<UINT32>(*value)));
    } else if (kind == Zqpf::kDdmKindString) {
        std::string text = assignment.value;
        // Quotes are removed only as a pair. This lets a text keep its outer spaces in a quoted
        // form, and a single '"' stays part of the value.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        const std::string ansi = Zqpf::Utf8ToAnsi(text);
        // The length is compared after conversion, because the ANSI bytes are what gets written
        // and their number can differ from the UTF-8 input. The message leaves out the text, which
        // may be a secret.
        if (ansi.size() > capacity) {
            std::fprintf(stderr, "plvhost: setting %u takes a text of at most %u characters\n", id,
                         static_cast<unsigned>(capacity));
            return false;
        }
        hr = manager.SetDdmData(dm, size, assignment.id, ansi.c_str(), static_cast<DWORD>(ansi.size()));
    } else {
        std::fprintf(stderr, "plvhost: setting %u is a LOGFONT, which the main job does not write\n", id);
        return false;
    }
    std::printf("%u=%s: %s\n", id, shown.c_str(), AnswerText(hr).c_str());
    const std::map<std::string, std::string> after = Snapshot(manager, dm, size);
    bool changed = false;
    // Looks at all features rather than just the one behind the identifier, so options that moved
    // along with the write are shown too.
    for (const auto& [keyword, option] : after) {
        const auto was = before.find(keyword);
        const std::string old = was == before.end() ? "(none)" : was->second;
        if (old == option) continue;
        // Secrecy is decided again for each changed feature, since the one that changed need not
        // belong to the identifier written. The old and the new option are then both hidden.
        const bool hidden = IsEncryptedFeature(manager, keyword);
        const auto show = [hidden](const std::string& text) -> std::string {
            if (hidden) return kHidden;
            return text.empty() ? "\"\"" : text;
        };
        std::printf("  %s: %s -> %s\n", keyword.c_str(), show(old).c_str(), show(option).c_str());
        changed = true;
    }
    if (!changed) std::printf("  no option changed\n");
    // Only S_OK counts as written; S_FALSE is printed by name but makes the command fail.
    return hr == S_OK;
}

} // namespace

// Uses the same parser as RunDdmCommand, so an argument accepted here is not rejected there for
// its form.
bool IsDdmAssignment(const std::string& argument)
{
    return ParseAssignment(argument).has_value();
}

int RunDdmCommand(const std::vector<std::string>& assignments)
{
    CSampleSettings sample;
    std::string error;
    auto owned = std::make_unique<CDeviceModelMgrDdm>();
    // The plain pointer is taken before std::move hands the manager to Open; it is used only while
    // sample lives.
    CDeviceModelMgrDdm* manager = owned.get();
    if (!sample.Open(false, &error, std::move(owned))) {
        if (!error.empty()) std::fprintf(stderr, "plvhost: %s\n", error.c_str());
        return 1;
    }
    if (assignments.empty()) return ListSettings(sample, *manager);
    bool allWritten = true;
    for (const std::string& argument : assignments) {
        const std::optional<CAssignment> assignment = ParseAssignment(argument);
        // A failure is remembered without ending the loop. All assignments go into the same
        // DEVMODE, so later ones see the effect of earlier ones.
        if (!assignment || !WriteSetting(sample, *manager, *assignment)) allWritten = false;
    }
    std::printf("Nothing was saved: the values went into this run's copy of the user's DEVMODE.\n");
    return allWritten ? 0 : 1;
}

bool IsSecretSetting(CDeviceModelMgrDdm& manager, WORD id)
{
    return IsSecret(manager, id);
}

} // namespace plvhost
