#pragma once
// The clone of the library's objects that copy themselves: a fresh object of the same class made
// by its maker and filled by its copy_from, handed out through the interface the caller asked
// for. Null with the reason in *status (no memory, or what the copy refused).

#include "devcomm/pmc_status.h"

template <class TResult, class TObject>
TResult* PmsClone(const TObject* object, int* status)
{
    TObject* copy = TObject::make();
    if (!copy) {
        if (status) *status = NPmcStatus::kNoMemory;
        return nullptr;
    }
    const int copied = copy->copy_from(object);
    if (copied != NPmcStatus::kOk) {
        copy->destroy();
        if (status) *status = copied;
        return nullptr;
    }
    if (status) *status = NPmcStatus::kOk;
    return copy;
}
