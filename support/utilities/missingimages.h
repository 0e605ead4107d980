// The names of the images that the image lookup (NS_Utilities::loadPixmap) found nowhere.
#pragma once

#include "utilities/utilities_global.h"

#include <QtCore/QStringList>

namespace NS_Utilities {

// Every name loadPixmap found nowhere since the process started, sorted. Any thread.
KALO_UTILITIES_EXPORT QStringList missingImageNames();

} // namespace NS_Utilities
