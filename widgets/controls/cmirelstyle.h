// CMirelStyle: the header style of the library list: flat title-coloured sections and two-line labels.
#pragma once

#include "widgets/widgets_global.h"

#include <QtGui/QColor>
#include <QtWidgets/QProxyStyle>

class CListWidge;

// The style a CListWidge gives to its header. A section is filled with the title colour, gets a
// bottom border line and, when its column's width entry carries the divider flag, a line at its
// right edge, in the border colour. A label shows the upper line of the column's title once,
// aligned to the top, and the lower line of each sub-title above its sub-column, aligned to the
// bottom (centred where the sub-column's flag asks). Everything else is drawn by the base style.
// Each list makes its own style and owns it; the list writes the three colours directly.
// GUI thread only.
class KALO_WIDGETS_EXPORT CMirelStyle : public QProxyStyle
{
public:
    // list: the list whose column layout the labels come from; not owned.
    CMirelStyle(CListWidge *list, const QColor &title, const QColor &border, const QColor &titleText);
    ~CMirelStyle() override;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;

    // drawMirelGradient, then drawMirelFrame. The three flags are not used.
    void drawMirelButton(QPainter *painter, int x, int y, int w, int h, bool sunken, bool raised, bool pressed,
                         const QWidget *widget) const;
    // Fills (x, y) of size (w + 3) x (h + 3) with the title colour. The flags are not used.
    void drawMirelGradient(QPainter *painter, int x, int y, int w, int h, bool sunken, bool raised,
                           bool pressed) const;
    // The bottom border of a section and, for a dividing column, its right-edge line; widget is the
    // header painted on (null: no divider).
    void drawMirelFrame(QPainter *painter, int x, int y, int w, int h, const QWidget *widget) const;

    QColor colTitle;     // section fill
    QColor colTitleText; // label pen
    QColor colBorder;    // border and divider pen
    int iLineWidth = 1;

private:
    Q_DISABLE_COPY(CMirelStyle)

    void drawLabel(const QStyleOption *option, QPainter *painter, const QWidget *widget) const;

    CListWidge *m_list;
};
