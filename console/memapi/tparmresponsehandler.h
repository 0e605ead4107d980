// TParmResponseHandler: the wait for the console's answer to one parameter request.
#pragma once

#include "console/console_global.h"
#include "memapi/tresponsehandler.h"

#include <cstdint>

// Made with new on the thread that waits (see TResponseHandler). The answer is the console's
// parameter change for exactly this address; its channel is the request's channel field minus one
// (126 or 16509 for all channels).
class KALO_CONSOLE_EXPORT TParmResponseHandler : public TResponseHandler
{
public:
    TParmResponseHandler(IMemAPI &api, short element, short param, short channel)
        : TResponseHandler(api), m_element(element), m_param(param), m_channel(channel)
    {
    }

    void match(short element, short param, short channel) override
    {
        if (element == m_element && param == m_param && channel == m_channel)
            msgReceived(S_OK);
    }
    using TResponseHandler::match;

protected:
    ~TParmResponseHandler() override = default;

private:
    const std::int16_t m_element;
    const std::int16_t m_param;
    const std::int16_t m_channel;
};
