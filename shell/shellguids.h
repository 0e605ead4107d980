// Class identifiers of the shell's component and page objects.
#pragma once

#include "utilities/hguid.h"

// The component (IPersistStream::GetClassID, every port assignment).
inline constexpr H_GUID CLSID_CompIMPInitialise{0x5AACCEBB, 0x8C8D, 0x4AB2, 0x8C, 0xD6, 0x52, 0x56, 0xB2, 0x9D, 0x7B, 0x08};
// The property page (ISpecifyPropertyPages::GetPages).
inline constexpr H_GUID CLSID_CompIPropertyPage{0x5518D2C8, 0xFAF0, 0x4E27, 0xBD, 0x23, 0x01, 0x52, 0xE4, 0x56, 0x9E, 0xCE};
