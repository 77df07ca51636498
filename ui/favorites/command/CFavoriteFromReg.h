#pragma once
// The values of one favourite as the apply of a favourite and its constraint messages read them:
// IFavoriteInterfaceForCstMsg, with CFavoriteFromReg over the favourites store (the favourite
// read from an export file is the other kind).

#include "platform/types.h"

#include <string>

namespace Zqpf {

class IDataMgr;

// The virtual operations keep their declaration order (GetValue, RemoveValue, the destructor).
class IFavoriteInterfaceForCstMsg
{
public:
    // True and the value when the favourite holds one for the feature; false and the empty text
    // otherwise (a feature default is no value of the favourite).
    virtual bool GetValue(const std::string& feature, std::u16string& value) = 0;
    // Removes the favourite's value of the feature.
    virtual void RemoveValue(const std::string& feature) = 0;
    virtual ~IFavoriteInterfaceForCstMsg() = default;
};

// One favourite of the store, by its name; every call goes to the store through a favourites
// command made for it (which creates or upgrades the store as any command does). Cheap; lives on
// its caller's stack for one apply. The data manager is borrowed.
class CFavoriteFromReg : public IFavoriteInterfaceForCstMsg
{
public:
    CFavoriteFromReg(std::u16string name, IDataMgr* data);
    // Frees the name.
    ~CFavoriteFromReg() override;

    bool GetValue(const std::string& feature, std::u16string& value) override;
    // Deletes the stored value of a feature of the favourites feature list (a preset stores
    // none); a failure is not reported.
    void RemoveValue(const std::string& feature) override;

    const std::u16string& GetName() const { return m_name; }

private:
    std::u16string m_name;
    IDataMgr* m_data;
};

} // namespace Zqpf
