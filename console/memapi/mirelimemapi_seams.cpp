// Slots of the console memory API that the protocol, value tables and window control fill.
#include "console/memapi/mirelimemapi.h"

#include "console/memapi/faderlaw.h"

// Value tables and display texts.
int MirelIMemAPI::MAPI_getIndFloatParam(int, float, int) { return 0; }
HRes MirelIMemAPI::MAPI_getDisplayStringForValue(short, int, QString *, QPixmap *, int, int, short, short) const
{
    return E_NOTIMPL;
}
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
HRes MirelIMemAPI::MAPI_faderConvertLinearToNonLinear(int &value, short element, short param, int flag)
{
    return NS_FaderLaw::faderConvertLinearToNonLinear(value, element, param, flag);
}

HRes MirelIMemAPI::MAPI_faderConvertNonLinearToLinear(int &value, short element, short param, int flag)
{
    return NS_FaderLaw::faderConvertNonLinearToLinear(value, element, param, flag);
}
