// TDeviceStream: the host's document stream (IStream) over a Qt device, for saving and opening documents.
#pragma once

#include "shell/hostinterfaces.h"

#include <QtCore/QIODevice>

#include <limits>

// Lives on the stack of the call that hands it to the shell; uses are not counted. Read and
// Write pass straight to the device; a short read answers 1 (S_FALSE), a device error E_FAIL.
class TDeviceStream final : public IStream
{
public:
    explicit TDeviceStream(QIODevice *device) : m_device(device) {}
    HRes QueryInterface(const H_GUID &iid, void **out) override
    {
        if (!out)
            return E_NOINTERFACE;
        *out = iid == IID_IUnknown ? static_cast<IUnknown *>(this) : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
    HRes Read(void *buffer, std::uint32_t count, std::uint32_t *read) override
    {
        const qint64 n = m_device->read(static_cast<char *>(buffer), qint64(count));
        if (read)
            *read = n > 0 ? std::uint32_t(n) : 0;
        if (n < 0)
            return E_FAIL;
        return std::uint32_t(n) < count ? 1 : S_OK;
    }
    HRes Write(const void *buffer, std::uint32_t count, std::uint32_t *written) override
    {
        const qint64 n = m_device->write(static_cast<const char *>(buffer), qint64(count));
        if (written)
            *written = n > 0 ? std::uint32_t(n) : 0;
        return n == qint64(count) ? S_OK : E_FAIL;
    }

private:
    QIODevice *m_device;
};
