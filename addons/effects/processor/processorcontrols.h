// The controls of the processor forms, made the same way by every form: each takes its film strip by
// name from the application-wide picture lookup, and its object name as given.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QRect>
#include <QtGui/QColor>

class CDial;
class CLabelDisplay;
class COnOffButton;
class CPixmapMeter;
class QWidget;

namespace NSAddOnEffect {

// The form's current font with the family "Orvanta Dot Font 1".
void setFormFont(QWidget *form);

// A dial taking the focus by click; `table` 0 sets no display-table id.
CDial *formDial(QWidget *parent, const QByteArray &name, const QRect &r, const char *strip, int frames, int table);

// A button that never takes the focus.
COnOffButton *formButton(QWidget *parent, const QByteArray &name, const QRect &r, const char *strip, int frames);

// A value label: `text` on a filled `background`.
CLabelDisplay *formLabel(QWidget *parent, const QByteArray &name, const QRect &r, const QColor &text,
                         const QColor &background);

// A meter with one column of `frames` pictures, reading meter table `table`; it never takes the focus.
CPixmapMeter *formMeter(QWidget *parent, const QByteArray &name, const QRect &r, const char *strip, int frames,
                        int table);

} // namespace NSAddOnEffect
