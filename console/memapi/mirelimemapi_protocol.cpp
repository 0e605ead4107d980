// The console memory API's SysEx protocol: sending parameter changes, pacing, and the input dispatcher.
#include "console/memapi/mirelimemapi.h"

#include "console/engine/celement.h"
#include "console/engine/librarymapnames_p.h"
#include "console/memapi/mirelimemapiqobject.h"
#include "console/memapi/syncutil.h"
#include "console/memapi/syncutil_meters.h"
#include "console/memapi/tmeterobserverproxy.h"
#include "memapi/tmidiproxyinout.h"
#include "memapi/tobserverproxy.h"
#include "utilities/iclock.h"
#include "utilities/utilities.h"

#include <QtCore/QMutexLocker>
#include <QtCore/QScopeGuard>

#include <mutex>
#include <thread>

namespace Sync = NS_SyncUtil;
namespace Lib = NS_LibMap;

HRes MirelIMemAPI::MAPI_postParamChangeMIDImsg(short element, short param, short channel, int value) const
{
    std::uint8_t message[Sync::kMaxParamChangeLength];
    const int length = Sync::buildParamChange(message, deviceNumber(), element, param, channel, value);
    if (length == 0)
        return S_OK;
    return MAPI_writeMIDI(message, length);
}

HRes MirelIMemAPI::MAPI_writeMIDI(const void *data, int length) const
{
    TMIDIProxyInOut *port = MAPI_ioProxy(0);
    if (!data || length < 1 || !port || !(MAPI_online() & 1u))
        return E_FAIL;
    {
        // The clock and the pause are shared by every sender; the port is written outside this
        // lock, so that a port answering at once (into MAPI_readMIDI and the API lock) cannot
        // meet a sender that holds the API lock in the opposite order.
        QMutexLocker locker(&m_sendLock);
        NS_Utilities::IClock *clock = NS_Utilities::currentClock();
        if (const int pause = m_pacer.beforeSend(clock->nowMs()))
            clock->pauseMs(pause);
    }
    return port->write(length, data) ? S_OK : E_FAIL;
}

HRes MirelIMemAPI::MAPI_readMIDI(const void *data, int length, bool withoutStatus, bool ignore)
{
    if (!m_readers.enter())
        return S_OK; // the last use is being given back
    const auto leave = qScopeGuard([this] { m_readers.leave(); });
    if (ignore || !data || length < 1)
        return S_OK;
    const auto *p = static_cast<const std::uint8_t *>(data);
    int n = length;
    if (!withoutStatus) {
        if (p[0] != Sync::kSysEx)
            return S_OK;
        ++p;
        --n;
    }
    const std::uint8_t device = deviceNumber();
    const bool matched = n > 4 && p[0] == Sync::kManufacturer && p[1] == (Sync::kKindParamChange | device)
                         && p[2] == Sync::kModelGroup && p[3] == Sync::kModelNumber;
    const bool alive = matched && n > 5 && p[4] == 0x7F && p[5] == Sync::kEndOfSysEx;
    if (!alive && !(MAPI_online() & 1u))
        return S_OK;
    if (!matched) {
        // Bulk data of our device goes to the waiters only, from its kind byte (message position 2):
        // the bulk receiver checks the kind and 3E and needs the whole count field (positions 4-5).
        if (n > 4 && p[0] == Sync::kManufacturer && p[1] == (Sync::kKindBulkData | device) && p[2] == Sync::kModelGroup)
            offerIncomingMessage(p + 1, n - 1);
        return S_OK;
    }
    switch (p[4]) {
    case 0x00:
        // A named reply reaches its waiter before anything waits for the API lock.
        offerIncomingMessage(p + 4, n - 4);
        [[fallthrough]];
    case 0x01:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x08:
    case Sync::kGroupMeter:
    case Sync::kGroupTimeCode:
        deliverInput(p, n);
        break;
    default:
        if (alive)
            deliverInput(p, n);
        break;
    }
    return S_OK;
}

void MirelIMemAPI::deliverInput(const std::uint8_t *message, int length)
{
    {
        std::lock_guard<std::mutex> kept(m_inputLock);
        if (m_inputStopped)
            return;
        // The API lock is only tried here (never waited for), so the two locks cannot deadlock.
        if (m_inputDraining || !m_apiLock.tryLock()) {
            m_inputKept.emplace_back(message, message + length);
            if (!m_inputDraining) {
                m_inputDraining = true;
                if (m_inputThread.joinable())
                    m_inputThread.join(); // an earlier input thread that has ended
                m_inputThread = std::thread(&MirelIMemAPI::drainInput, this);
            }
            return;
        }
    }
    ParamChangeReply reply;
    {
        std::unique_lock<TApiMutex> locked(m_apiLock, std::adopt_lock);
        reply = applyInput(message, length);
    }
    offerParamChangeReply(reply);
}

void MirelIMemAPI::drainInput()
{
    for (;;) {
        std::vector<std::uint8_t> message;
        {
            std::lock_guard<std::mutex> kept(m_inputLock);
            if (m_inputStopped || m_inputKept.empty()) {
                m_inputKept.clear();
                m_inputDraining = false;
                return;
            }
            message = std::move(m_inputKept.front());
            m_inputKept.pop_front();
        }
        ParamChangeReply reply;
        {
            QMutexLocker locker(&m_apiLock);
            reply = applyInput(message.data(), int(message.size()));
        }
        offerParamChangeReply(reply);
    }
}

void MirelIMemAPI::finishInput()
{
    std::thread input;
    {
        std::lock_guard<std::mutex> kept(m_inputLock);
        input = std::move(m_inputThread);
    }
    if (input.joinable())
        input.join();
}

void MirelIMemAPI::stopInput()
{
    std::thread input;
    {
        std::lock_guard<std::mutex> kept(m_inputLock);
        m_inputStopped = true;
        m_inputKept.clear();
        input = std::move(m_inputThread);
    }
    if (input.joinable())
        input.join();
}

MirelIMemAPI::ParamChangeReply MirelIMemAPI::applyInput(const std::uint8_t *p, int n)
{
    ParamChangeReply reply;
    switch (p[4]) {
    case 0x7F:
        if (MirelIMemAPIQObject *side = qobject())
            side->consoleAnswered();
        break;
    case 0x00:
        if (const TConsoleCommandSet *commands = consoleCommands(); commands && commands->processOtherData)
            commands->processOtherData(this, p + 4, n - 4);
        break;
    case Sync::kGroupMeter:
        if (!m_meterObserverCache)
            m_meterObserverCache = MAPI_findObserver(kMeterObserverKey);
        // Meter data are read with their length, by the meter observer only.
        if (auto *meter = dynamic_cast<TMeterObserverProxy *>(m_meterObserverCache))
            meter->receive(p, n);
        break;
    case Sync::kGroupTimeCode:
        if (!m_timeCodeObserverCache)
            m_timeCodeObserverCache = MAPI_findObserver(kTimeCodeObserverKey);
        // The observers get the bytes after the group byte and, as the flags word, how many there are.
        if (m_timeCodeObserverCache && n > 5)
            emit m_timeCodeObserverCache->trigger(p + 5, 0, quint32(n - 5));
        break;
    default:
        applyParamChange(p + 4, n - 4, &reply);
        break;
    }
    return reply;
}

int MirelIMemAPI::processParamChngMsg(const std::uint8_t *q, int length)
{
    ParamChangeReply reply;
    int result = 0;
    {
        QMutexLocker locker(&m_apiLock);
        result = applyParamChange(q, length, &reply);
    }
    offerParamChangeReply(reply);
    return result;
}

void MirelIMemAPI::offerParamChangeReply(const ParamChangeReply &reply) const
{
    if (reply.valid)
        offerIncomingParamChange(reply.element, reply.param, reply.channel);
}

MirelIMemAPI::ConsoleInputScope::ConsoleInputScope(MirelIMemAPI &api) : m_api(api)
{
    if (m_api.m_mixer) {
        m_before = m_api.m_mixer->Context().inputDirtyFlag;
        m_api.m_mixer->SetInputDirtyFlagAll(m_before & ~m_api.MAPI_vqFlags());
    }
}

MirelIMemAPI::ConsoleInputScope::~ConsoleInputScope()
{
    if (m_api.m_mixer)
        m_api.m_mixer->SetInputDirtyFlagAll(m_before);
}

int MirelIMemAPI::applyParamChange(const std::uint8_t *q, int length, ParamChangeReply *reply)
{
    Sync::ParamChangeHeader h;
    if (!Sync::parseParamChangeHeader(q, length, MAPI_getNumElements(), &h))
        return 0;
    const CElement *e = m_mixer ? m_mixer->GetElement(std::uint32_t(h.element)) : nullptr;
    if (!e || h.element == 0 || h.param < 0 || std::uint32_t(h.param) >= e->GetNumParams())
        return 0;
    const int channels = int(e->GetNumChannels());
    int first = h.channelField;
    int last = h.channelField;
    if ((h.channelField == Sync::kAllChannelsShort && channels <= 126) || h.channelField == Sync::kAllChannelsLong) {
        first = 1;
        last = channels;
    } else if (h.channelField < 1 || h.channelField > channels) {
        return 0;
    }
    // The values and the closing F7 must all lie inside the message, 7-bit, F7 exactly where expected.
    const int end = h.valuesAt + 5 * (last - first + 1);
    if (end >= length || q[end] != Sync::kEndOfSysEx)
        return 0;
    for (int i = h.valuesAt; i < end; ++i) {
        if (q[i] > 0x7F)
            return 0;
    }
    // From here on the message answers a request for its address, applied or not.
    *reply = {true, short(h.element), short(h.param), short(h.channelField - 1)};

    if (h.element == Lib::kBackupKeySelect && h.param == Lib::P_kBackupKeySelect::kKeySelectPreview)
        return 1;
    if (isChannelSelectParam(short(h.element), short(h.param)) && !channelSelect_console2pc())
        return 0;

    // Propagation to groups and pairs is the console's own business for what it sends us.
    const bool propagation = m_mixer->GetGroupPairEnable();
    m_mixer->SetGroupPairEnableAll(false);
    const ConsoleInputScope input(*this);
    const unsigned int flags = MAPI_dirtyAllFlags() & ~MAPI_vqFlags();
    const std::uint8_t *value = q + h.valuesAt;
    for (int k = first; k <= last; ++k, value += 5)
        MAPI_setIndParamAndDirty(short(h.element), short(h.param), short(-k), Sync::readValue(value), flags);
    if (m_mixer)
        m_mixer->SetGroupPairEnableAll(propagation);
    return 1;
}
