// Shared pieces of the JACK tests: the server check, unique names, a message collector.
#pragma once

#include "transport/tmidiportlist.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// Runs against the server that JACK_DEFAULT_SERVER names (scripts/test.sh starts one with the
// dummy driver). Without a server the tests are skipped, unless KALO_REQUIRE_JACK is set (the
// test script sets it), where a missing server is a failure.
class JackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (TMIDIPortList::jackServerRunning())
            return;
        if (!qEnvironmentVariableIsEmpty("KALO_REQUIRE_JACK"))
            FAIL() << "no JACK server answers as '" << qPrintable(qEnvironmentVariable("JACK_DEFAULT_SERVER"))
                   << "', and KALO_REQUIRE_JACK is set";
        GTEST_SKIP() << "no JACK server runs (start one, e.g. through scripts/test.sh, and set "
                        "JACK_DEFAULT_SERVER to its name)";
    }

    // A name no other test program on the same server uses (for a port of ours: every JACK port
    // of a process is on its one client).
    static QString clientName(const char *role)
    {
        static int serial = 0;
        return QStringLiteral("kalo-%1-%2-%3")
            .arg(QLatin1String(role))
            .arg(QCoreApplication::applicationPid())
            .arg(++serial);
    }

    // Waits for the listed port of `direction` named `name` in full (as a port of ours reports
    // it in portName()) whose identity is not in `exclude`. Null identity on timeout.
    static TMIDIPortEntry waitForPort(TMIDIDirection direction, const QString &name, const QList<QUuid> &exclude = {})
    {
        TMIDIPortList list(TMIDIApi::Jack);
        const QDeadlineTimer deadline(5000);
        for (;;) {
            for (const TMIDIPortEntry &e : list.ports(direction))
                if (e.name == name && !exclude.contains(e.identity))
                    return e;
            if (deadline.hasExpired())
                return {};
            QTest::qWait(5);
        }
    }
};

// Collects delivered messages from the delivery thread; the test thread waits on a count.
class Collector
{
public:
    void add(const QByteArray &message)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_messages.append(message);
        m_changed.notify_all();
    }
    std::function<void(const QByteArray &)> handler()
    {
        return [this](const QByteArray &m) { add(m); };
    }
    bool waitFor(qsizetype count, int timeoutMs = 10000)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                  [&] { return m_messages.size() >= count; });
    }
    QList<QByteArray> messages() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_messages;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    QList<QByteArray> m_messages;
};

inline QByteArray numberedSysEx(int number, qsizetype length)
{
    QByteArray m(length, char(0));
    m[0] = char(0xF0);
    for (qsizetype i = 1; i + 1 < length; ++i)
        m[i] = char((number + i) % 0x80);
    m[length - 1] = char(0xF7);
    return m;
}
