// NS_Utilities free functions.
#include "utilities/utilities.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <atomic>
#include <cstdlib>
#include <cstring>

std::int32_t InterlockedExchangeAdd(std::int32_t *counter, std::int32_t amount)
{
    // std::atomic_ref makes the addition atomic on the caller's plain int32 without changing its
    // type; fetch_add defaults to sequentially consistent order and hands back the previous value.
    return std::atomic_ref<std::int32_t>(*counter).fetch_add(amount);
}

char16_t *copyWideString(const char16_t *source, int count)
{
    if (count < 0)
        return nullptr;
    // One extra unit holds the terminating 0: a count of 3 allocates 4 units, 8 bytes.
    auto *copy = static_cast<char16_t *>(std::malloc((std::size_t(count) + 1) * sizeof(char16_t)));
    if (!copy)
        return nullptr;
    // With a count of 0 the source is never read, so even a null source gives a block holding just
    // 0.
    if (count > 0)
        std::memcpy(copy, source, std::size_t(count) * sizeof(char16_t));
    copy[count] = 0;
    return copy;
}

char16_t *CreateOLEString(const char16_t *source)
{
    return copyWideString(source, NS_Utilities::wideStrLen(source));
}

char16_t *CreateOLEString(const QString &source)
{
    return copyWideString(reinterpret_cast<const char16_t *>(source.utf16()), int(source.size()));
}

namespace NS_Utilities {

bool mainThreadRunning()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Compares the application object's thread with the caller's thread; with no application
    // instance the answer is false.
    return app && app->thread() == QThread::currentThread();
}

bool aborted(HRes result)
{
    return result == ERROR_CANCELLED || result == E_ABORT;
}

void milisecondDelay(long ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

int wideStrLen(const char16_t *s)
{
    if (!s)
        return 0;
    int n = 0;
    // Stops at the first 0 unit, so the length excludes the terminator.
    while (s[n])
        ++n;
    return n;
}

} // namespace NS_Utilities
