// Effect parameters by display position, effect units and effect type names of the console memory API.
#include "console/memapi/mirelimemapi.h"

// STUB: filled by the effect-parameter work.
int MirelIMemAPI::getFxParam(void *, short, short, short, int) const { return 0; }
int MirelIMemAPI::setFxParam(short, short, short, int, unsigned int) { return 0; }
bool MirelIMemAPI::isHiddenFxParam(int, int) const { return false; }
int MirelIMemAPI::effectType(int) const { return 0; }
int MirelIMemAPI::dispPosToAddress(int, int, void *, int *) { return 0; }
int MirelIMemAPI::MAPI_selectedEffectUnit(HRes *err) const { if (err) *err = S_OK; return 0; }
HRes MirelIMemAPI::MAPI_setCurrentEffectUnit(int) { return E_FAIL; }
HRes MirelIMemAPI::MAPI_recallEffect(int, int) { return E_FAIL; }
HRes MirelIMemAPI::MAPI_getParamName(int &, int &, QString &, short &, short &, int, bool *) const { return E_FAIL; }
int MirelIMemAPI::MAPI_fxTypeName2Index(const char *, int *, HRes *) const { return 2; }
HRes MirelIMemAPI::MAPI_effectTypeName(int, QString *) const { return E_FAIL; }
HRes MirelIMemAPI::MAPI_effectTypeName(QString *, int) const { return E_FAIL; }
HRes MirelIMemAPI::MAPI_effectIOtype(QString *, int) const { return E_FAIL; }
