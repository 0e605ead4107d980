// Parameter access of the console memory API: values, ranges, defaults, dirty marks, counts and pairing.
#include "console/memapi/mirelimemapi.h"

// STUB: filled by the parameter-access work.
HRes MirelIMemAPI::MAPI_pairCopy(short, int, int, bool) { return E_NOTIMPL; }
HRes MirelIMemAPI::MAPI_pairBreak(short, int, int) { return E_NOTIMPL; }
int MirelIMemAPI::MAPI_getNumElements(HRes *err) const { if (err) *err = S_OK; return m_mixer ? int(m_mixer->GetElementCount()) : 0; }
int MirelIMemAPI::MAPI_getNumParams(short, HRes *) const { return 0; }
int MirelIMemAPI::MAPI_getNumChannels(short, HRes *) const { return 0; }
int MirelIMemAPI::MAPI_getIndParamDefault(short, short, short, bool, HRes *) const { return 0; }
int MirelIMemAPI::MAPI_getIndParamMin(short, short, short, HRes *) const { return 0; }
int MirelIMemAPI::MAPI_getIndParamMax(short, short, short, HRes *) const { return 0; }
int MirelIMemAPI::MAPI_getIndParam(short, short, short, bool, HRes *) const { return 0; }
HRes MirelIMemAPI::MAPI_setIndParam(short, short, short, int, unsigned int, EPostAction) { return E_NOTIMPL; }
unsigned int MirelIMemAPI::MAPI_dirtyAllFlags(HRes *err) const { if (err) *err = S_OK; return 0x1FFF; }
unsigned int MirelIMemAPI::MAPI_lcdFlags(HRes *err) const { if (err) *err = S_OK; return 0x2; }
unsigned int MirelIMemAPI::MAPI_vqFlags(HRes *err) const { if (err) *err = S_OK; return 0x20; }
MemAPITask *MirelIMemAPI::MAPI_memApiTaskObject(HRes *err) const { if (err) *err = E_FAIL; return nullptr; }
HRes MirelIMemAPI::MAPI_getIndParamDirectMemAPI(int &, short, short, short) const { return S_OK; }
HRes MirelIMemAPI::MAPI_getElementDirty(short, unsigned int) { return E_FAIL; }
HRes MirelIMemAPI::MAPI_getIndParamDirty(short, short, short, unsigned int, bool) { return E_FAIL; }
int MirelIMemAPI::MAPI_frequency(HRes *) const { return 48000; }
int MirelIMemAPI::MAPI_maxAllChannels(HRes *err) const { if (err) *err = S_OK; return 100; }
int MirelIMemAPI::MAPI_identicalElements(short, short, short, HRes *) const { return 0; }
int MirelIMemAPI::MAPI_getXR412FromInpatch(short, short, short, bool *, TSingleBaseAddress *, HRes *) { return 0; }
HRes MirelIMemAPI::MAPI_setXR412FromInpatch(short, short, short, int) { return E_FAIL; }
HRes MirelIMemAPI::MAPI_setIndParamAndDirty(short, short, short, int, unsigned int) { return E_FAIL; }
void MirelIMemAPI::trigerMemAPITask(int, int, int) {}
void MirelIMemAPI::notifyTaskObject(int, bool) {}
void MirelIMemAPI::triggerMemAPITask_bridge(QObject *, int, int, int) {}
void MirelIMemAPI::notifyTaskObject_bridge(QObject *, int) {}
std::int32_t MirelIMemAPI::clear(int, unsigned short, unsigned int) { return -108; }
bool MirelIMemAPI::hasValidData(int, unsigned short) { return false; }
int MirelIMemAPI::valueTableVariant(int) const { return 0; }
void MirelIMemAPI::flushUndoOnEQFlat(short, short) {}
bool MirelIMemAPI::validAddress(short, short, short) const { return false; }
int MirelIMemAPI::getIndParamAltDefault(short, short, HRes *) const { return 0; }
bool MirelIMemAPI::getIndParamDefaultFromPreset(short, short, short, int *) const { return false; }
bool MirelIMemAPI::channelSelect_pc2console() const { return false; }
bool MirelIMemAPI::channelSelect_console2pc() const { return false; }
bool MirelIMemAPI::isChannelSelectParam(short, short) { return false; }
bool MirelIMemAPI::isInvertedFlatParam(short, short) { return false; }
