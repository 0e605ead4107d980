// A console memory API made through the library's factory, with the shell's doubles associated.
#pragma once

#include "../../memapi/shelldoubles.h"
#include "console/engine/celement.h"
#include "console/memapi/mirelimemapi.h"
#include "console/memapi/mirelimemapiqobject.h"
#include "memapi/imemapi.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace apitest {

// A port written from another thread: a test waits for the first message and answers it itself.
class CrossThreadPort : public FakePort
{
public:
    int write(int length, const void *data) override
    {
        std::lock_guard<std::mutex> locker(mutex);
        const auto *m = static_cast<const std::uint8_t *>(data);
        first.assign(m, m + length);
        ++count;
        condition.notify_all();
        return 1;
    }
    bool waitForFirst(int ms)
    {
        std::unique_lock<std::mutex> locker(mutex);
        return condition.wait_for(locker, std::chrono::milliseconds(ms), [this] { return count > 0; });
    }
    // Standard primitives: ThreadSanitizer sees through them (Debian's Qt is not instrumented).
    std::mutex mutex;
    std::condition_variable condition;
    std::vector<std::uint8_t> first; // the last message written
    int count = 0;
};

// The API through the factory and IMemAPI only; `console()` reaches the concrete object for the
// checks that need the model itself.
class ApiFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MirelMemAPIFactory *factory = MemAPI_Factory();
        ASSERT_NE(factory, nullptr);
        void *out = nullptr;
        ASSERT_EQ(factory->QueryInterface(IID_IMemAPI, &out), S_OK);
        factory->Release();
        m_api = static_cast<IMemAPI *>(out);
        ASSERT_NE(m_api, nullptr);
    }
    void TearDown() override
    {
        if (m_api)
            m_api->Release();
        m_api = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    IMemAPI &api() { return *m_api; }
    MirelIMemAPI &console() { return *static_cast<MirelIMemAPI *>(m_api); }
    CElement *element(int e) { return console().mixer()->GetElement(std::uint32_t(e)); }
    // Associates the doubles (port, preferences, services).
    void associate() { ASSERT_EQ(api().MAPI_associate(&m_port, &m_prefs, 0, &m_services), S_OK); }
    // Lets the GUI thread run until `done` or the deadline.
    template <typename Pred>
    static bool waitFor(Pred done, int ms = 5000)
    {
        QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return true;
    }

    IMemAPI *m_api = nullptr;
    FakePort m_port;
    FakePrefs m_prefs;
    FakeServices m_services;
};

} // namespace apitest
