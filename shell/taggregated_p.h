// TAggregated: the COM header shared by the objects aggregated into the component.
#pragma once

#include "shell/compimpinitialise.h"
#include "utilities/hguid.h"
#include "utilities/utilities.h"

// Created with one use, the component as outer. QueryInterface, AddRef and Release go to the
// outer while the outer's use count is not 0; once the component is being destroyed (count 0)
// its destructor releases each aggregate, which then counts down its own use and deletes itself.
template <typename Interface>
class TAggregated : public Interface
{
public:
    TAggregated(CompIMPInitialise *outer, const H_GUID &ownIid) : m_outer(outer), m_iid(ownIid) {}

    HRes QueryInterface(const H_GUID &iid, void **out) override
    {
        if (m_outer)
            return m_outer->QueryInterface(iid, out);
        return NonDelegatingQueryInterface(iid, out);
    }
    std::uint32_t AddRef() override
    {
        if (m_outer)
            return m_outer->AddRef();
        return std::uint32_t(InterlockedExchangeAdd(&m_useCount, 1) + 1);
    }
    std::uint32_t Release() override
    {
        if (m_outer && m_outer->useCount() != 0)
            return m_outer->Release();
        const std::int32_t now = InterlockedExchangeAdd(&m_useCount, -1) - 1;
        if (now == 0)
            delete this;
        return std::uint32_t(now);
    }

    // Accepts IUnknown and the object's own interface (adding a use through AddRef); anything
    // else stores null and answers E_NOINTERFACE.
    HRes NonDelegatingQueryInterface(const H_GUID &iid, void **out)
    {
        if (!out)
            return E_NOINTERFACE;
        if (iid == IID_IUnknown || iid == m_iid) {
            AddRef();
            *out = static_cast<Interface *>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }

    std::int32_t ownUseCount() const { return InterlockedExchangeAdd(&m_useCount, 0); }

protected:
    ~TAggregated() override = default;
    CompIMPInitialise *component() const { return m_outer; }

private:
    CompIMPInitialise *m_outer;
    H_GUID m_iid;
    mutable std::int32_t m_useCount = 1;
};
