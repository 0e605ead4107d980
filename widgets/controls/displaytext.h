// The display text of the console's texts: the one place that turns the display fonts' codes into symbols.
#pragma once

#include "widgets/widgets_global.h"

#include <QtCore/QString>

class QFont;
class QPainter;
class QRect;

namespace NS_Widgets {

// The infinity sign shown for the model's U+20AC and for the display-font pair 0x10 0x11.
inline constexpr char16_t kInfinitySign = 0x221E;

// The text as the editor shows it: U+20AC and the pair 0x10 0x11 become "∞"; the pair
// 0x80 + 2n, 0x81 + 2n (n = 1 … 14) becomes the symbol of note n (noteSymbol). Everything else,
// including a lone half of a pair, is kept. The model's texts keep their codes: call this only
// where a text is drawn or set on a label, never on a text that is stored, compared or parsed
// (number entry reads the model's text). Any thread.
KALO_WIDGETS_EXPORT QString displayText(const QString &modelText);

// The symbol of note n (1 … 14): the plain note (musical symbols, U+1D15C to U+1D162), followed by
// "." when dotted and "3" when a triplet. Empty for any other n.
KALO_WIDGETS_EXPORT QString noteSymbol(int n);

// `font` made smaller, when needed, until `text` fits `width` logical pixels with a pixel free at
// each side and, for a `height` above 0, its ascent and descent fit that height (a display's
// stand-in font may be larger than the font the display was laid out for); never below 6 pixels.
// GUI thread.
KALO_WIDGETS_EXPORT QFont fittedFont(const QFont &font, const QString &text, int width, int height = 0);

// Draws displayText(modelText) with the painter's font and pen (QPainter::drawText alignment flags).
KALO_WIDGETS_EXPORT void drawDisplayText(QPainter &painter, const QRect &rect, int flags,
                                         const QString &modelText);

} // namespace NS_Widgets
