// TApiInterfaceObject: the use counting of an interface object that a memory API hands out through QueryInterface.
#pragma once

#include "memapi/iunknown.h"

#include <atomic>
#include <cstdint>

// An object of one interface `Interface` (identifier `iid`) with counted uses, starting at one; it
// holds one use of the memory API `Api` for as long as it lives and is deleted with its last use.
// Any thread.
template <class Interface, const H_GUID &iid, class Api>
class TApiInterfaceObject : public Interface
{
public:
    explicit TApiInterfaceObject(Api *api) : m_api(api) { m_api->AddRef(); }

    HRes QueryInterface(const H_GUID &id, void **out) override
    {
        if (!out)
            return E_POINTER;
        if (id == IID_IUnknown || id == iid) {
            AddRef();
            *out = static_cast<Interface *>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++m_uses; }
    std::uint32_t Release() override
    {
        const std::uint32_t left = --m_uses;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ~TApiInterfaceObject() override { m_api->Release(); }

    Api *const m_api;

private:
    std::atomic<std::uint32_t> m_uses{1};
};
