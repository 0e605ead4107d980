// IUnknown: the root of the COM-style interfaces (query by identifier, use counting).
#pragma once

#include "memapi/memapi_global.h"
#include "utilities/hguid.h"
#include "utilities/hresult.h"

#include <cstdint>

// Identifier that every object's QueryInterface accepts.
inline constexpr H_GUID IID_IUnknown{0x00000000, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Objects are released, never deleted by their users. QueryInterface stores the interface (with
// one added use) or null in `out` and answers S_OK or E_NOINTERFACE.
class KALO_MEMAPI_EXPORT IUnknown
{
public:
    virtual HRes QueryInterface(const H_GUID &iid, void **out) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default;
};
