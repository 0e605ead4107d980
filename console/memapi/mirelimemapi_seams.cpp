// The fader law slots of the console memory API.
#include "console/memapi/mirelimemapi.h"

#include "console/procs/faderlaw.h"

// The fader law.
HRes MirelIMemAPI::MAPI_faderConvertLinearToNonLinear(int &value, short element, short param, int flag)
{
    return NS_FaderLaw::faderConvertLinearToNonLinear(value, element, param, flag);
}

HRes MirelIMemAPI::MAPI_faderConvertNonLinearToLinear(int &value, short element, short param, int flag)
{
    return NS_FaderLaw::faderConvertNonLinearToLinear(value, element, param, flag);
}
