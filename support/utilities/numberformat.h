// NS_Utilities::DoubleFormat: printf-style number formats from designer text, checked before use.
#pragma once

#include "utilities/utilities_global.h"

#include <QtCore/QString>

namespace NS_Utilities {

// A printf-style format that writes one double: literal text around exactly one conversion
// "%[flags][width][.precision]c" with flags from "-+ #0", width and precision of at most two
// digits each and c one of f F e E g G a A; a percent sign in the literal text is written "%%".
// Anything else (no conversion, a second one, a conversion of another type, "*", a length
// modifier, a lone "%") is not a format: isValid() is false and text() gives an empty string.
// Forms and designer properties are outside input, so no such text reaches printf unchecked.
// A value type; any thread.
class KALO_UTILITIES_EXPORT DoubleFormat
{
public:
    DoubleFormat() = default;
    explicit DoubleFormat(const QString &format);

    bool isValid() const { return m_valid; }
    // The number written with the format; empty when the format is not valid.
    QString text(double value) const;

private:
    QString m_prefix;
    QByteArray m_conversion; // "%...f": ASCII, checked
    QString m_suffix;
    bool m_valid = false;
};

} // namespace NS_Utilities
