// IMPClientProgressHandler: the host's receiver of a total recall's progress and outcome.
#pragma once

#include "utilities/hresult.h"

class IUnknown;

// Implemented by the host (or by a window that runs a recall itself). Called on the GUI thread only.
// `client` is the shell's component object as the recall was given it (may be null); `text` is a
// NUL-terminated UTF-16 text valid for the call only.
class IMPClientProgressHandler
{
public:
    virtual HRes MPProgress(IUnknown *client, int done, int total, const char16_t *text) = 0;
    // The recall failed with `error`; its last progress text was already shown.
    virtual HRes MPAbort(IUnknown *client, HRes error) = 0;

protected:
    virtual ~IMPClientProgressHandler() = default;
};
