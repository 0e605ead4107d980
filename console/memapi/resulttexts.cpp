// Texts of result codes for the user: the failure named and its number repeated.
#include "console/memapi/mirelimemapi.h"

// STUB: filled by the result-text work.
HRes MirelIMemAPI::MAPI_translateErrorCode(HRes code, QString *text) { return StdIMemAPI::MAPI_translateErrorCode(code, text); }
