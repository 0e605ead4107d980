// Library access slots of the console memory API until the library access code fills them, and the fader law.
#include "console/memapi/mirelimemapi.h"

#include "console/memapi/faderlaw.h"

// Library access.
HRes MirelIMemAPI::MAPI_getLibData(bool, int, short, short, unsigned char *, int, int *written) const
{
    if (written)
        *written = 0;
    return E_NOTIMPL;
}
HRes MirelIMemAPI::MAPI_setLibData(int, short, short, const unsigned char *, int, bool) { return E_NOTIMPL; }
HRes MirelIMemAPI::MAPI_getLibInfo(int, short, QObject **object, TLibData *data, bool, unsigned char) const
{
    if (object)
        *object = nullptr;
    if (data)
        *data = {};
    return E_NOTIMPL;
}

// The fader law.
HRes MirelIMemAPI::MAPI_faderConvertLinearToNonLinear(int &value, short element, short param, int flag)
{
    return NS_FaderLaw::faderConvertLinearToNonLinear(value, element, param, flag);
}

HRes MirelIMemAPI::MAPI_faderConvertNonLinearToLinear(int &value, short element, short param, int flag)
{
    return NS_FaderLaw::faderConvertNonLinearToLinear(value, element, param, flag);
}
