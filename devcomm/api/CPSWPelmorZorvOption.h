#pragma once
// The device option object of the two supported printer models.

#include "devcomm/api/CPSWDevCommOption.h"

// A CPSWDevCommOption that binds only to a printer whose sysObjectID is exactly one of the two
// supported models' (kModelA, kModelB): `Init` reads it after setting the target.
class PSW_EXPORT_CLASS CPSWPelmorZorvOption : public CPSWDevCommOption
{
public:
    static constexpr const char kModelA[] = "1.3.6.1.4.1.53303.5.0.1.1";
    static constexpr const char kModelB[] = "1.3.6.1.4.1.53303.5.0.1.2";
    static constexpr size_t kSysObjectIdSize = 256;

    CPSWPelmorZorvOption();
    CPSWPelmorZorvOption(const CPSWPelmorZorvOption& other);
    CPSWPelmorZorvOption& operator=(const CPSWPelmorZorvOption& other);

    // The base's Init, then the model check: 0 for a supported model; -2 for another one (its
    // sysObjectID is still stored), for an address text of another protocol than `protocol`;
    // the failing step's status otherwise.
    LONG Init(IPmcNetworkAddress::EProtocol protocol, const char* address, IPSWPluginUSM* plugin,
              ULONG timeout, ULONG retries, ULONG max_size) override;
    // True for null, and when the stored sysObjectID begins with the text (as many characters
    // as it has).
    bool is_supported_OID(const char* oid) override;
    using CPSWDevCommOption::get_option;
    LONG get_option(const char* key, const char** value, int index) const override;
    LONG get_option(const char* key, LONG* value, int index) const override;
    LONG get_option(const char* key, bool* value, int index) const override;
    ~CPSWPelmorZorvOption() override;

protected:
    // Reads the printer's sysObjectID into the object and checks the model. (Protected, not
    // private, so that a test's subclass can run it against an agent on a port of its own.)
    LONG is_supported_device() const;

private:
    // Written by the const model check: the text is what the printer said, not the object's
    // state of values.
    mutable char m_sysObjectId[kSysObjectIdSize];
};
