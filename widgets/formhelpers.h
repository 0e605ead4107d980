// Small helpers of the forms built by constructors: colours, background pictures and pictures by name.
#pragma once

#include "utilities/widgethelpers.h"

#include <QtGui/QColor>
#include <QtGui/QPalette>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace NSFormHelpers {

// The picture `name` from the application-wide picture lookup.
inline QPixmap image(const char *name) { return NS_Utilities::loadPixmap(QString::fromLatin1(name)); }

// Text colour for window text, text and button text; background for window, base and button.
inline void setColours(QWidget *w, const QColor &text, const QColor &background)
{
    QPalette palette = w->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, background);
    w->setPalette(palette);
}

// Text colour for window text, text and button text.
inline void setTextColour(QWidget *w, const QColor &text)
{
    QPalette palette = w->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    w->setPalette(palette);
}

// Draws `pixmap` as the widget's background.
inline void setBackgroundPixmap(QWidget *w, const QPixmap &pixmap)
{
    QPalette palette = w->palette();
    palette.setBrush(QPalette::Window, pixmap);
    w->setPalette(palette);
    w->setAutoFillBackground(true);
}

} // namespace NSFormHelpers
