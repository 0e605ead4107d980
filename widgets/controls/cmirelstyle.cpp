// CMirelStyle: flat header sections in the list's title colour and two-line labels from its column layout.
#include "widgets/controls/cmirelstyle.h"

#include "widgets/controls/clistwidge.h"
#include "widgets/controls/clistwidge_p.h"
#include "widgets/controls/displaytext.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOptionHeader>

namespace {

// The header painted on, whether widget is the header itself or its viewport.
const QHeaderView *headerOf(const QWidget *widget)
{
    if (auto *header = qobject_cast<const QHeaderView *>(widget))
        return header;
    return widget ? qobject_cast<const QHeaderView *>(widget->parentWidget()) : nullptr;
}

// The first section of header whose rectangle holds rect; -1 when there is none.
int sectionHolding(const QHeaderView *header, const QRect &rect)
{
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        const QRect section(header->sectionViewportPosition(logical), 0, header->sectionSize(logical),
                            header->viewport()->height());
        if (section.contains(rect))
            return logical;
    }
    return -1;
}

} // namespace

CMirelStyle::CMirelStyle(CListWidge *list, const QColor &title, const QColor &border, const QColor &titleText)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows")))
    , colTitle(title)
    , colTitleText(titleText)
    , colBorder(border)
    , m_list(list)
{
    blockSignals(true);
}

CMirelStyle::~CMirelStyle() = default;

void CMirelStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    switch (element) {
    case CE_Header:
        // The label gets the whole section, so that its sub-columns line up with the rows' cells.
        if (option && painter) {
            painter->save();
            painter->setClipRect(option->rect, Qt::IntersectClip);
            drawControl(CE_HeaderSection, option, painter, widget);
            drawControl(CE_HeaderLabel, option, painter, widget);
            painter->restore();
        }
        return;
    case CE_HeaderSection:
        if (option && painter) {
            const QRect &r = option->rect;
            drawMirelButton(painter, r.x(), r.y(), r.width(), r.height(), option->state & State_Sunken,
                            option->state & State_Raised, option->state & State_On, widget);
        }
        return;
    case CE_HeaderLabel:
        if (option && painter)
            drawLabel(option, painter, widget);
        return;
    default:
        QProxyStyle::drawControl(element, option, painter, widget);
    }
}

void CMirelStyle::drawMirelButton(QPainter *painter, int x, int y, int w, int h, bool sunken, bool raised,
                                  bool pressed, const QWidget *widget) const
{
    drawMirelGradient(painter, x, y, w, h, sunken, raised, pressed);
    drawMirelFrame(painter, x, y, w, h, widget);
}

void CMirelStyle::drawMirelGradient(QPainter *painter, int x, int y, int w, int h, bool, bool, bool) const
{
    painter->fillRect(QRect(x, y, w + 3, h + 3), QBrush(colTitle, Qt::SolidPattern));
}

void CMirelStyle::drawMirelFrame(QPainter *painter, int x, int y, int w, int h, const QWidget *widget) const
{
    const int x2 = x + w;
    const int y2 = y + h;
    painter->setPen(QPen(colBorder, iLineWidth, Qt::SolidLine));
    if (const QHeaderView *header = headerOf(widget)) {
        const int section = sectionHolding(header, QRect(QPoint(x, y), QPoint(x2 - 1, y2 - 1)));
        if (section >= 0 && m_list && m_list->ColumnDivide(section))
            painter->drawLine(x2 - iLineWidth, y, x2 - iLineWidth, y2);
    }
    // The section's last pixel row (y2 - 1 for a line width of 1), inside the section.
    painter->drawLine(x, y2 - iLineWidth, x2, y2 - iLineWidth);
}

void CMirelStyle::drawLabel(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const QHeaderView *header = headerOf(widget);
    if (!header || !m_list)
        return;
    const QRect &r = option->rect;
    const int i = sectionHolding(header, r);
    if (i < 0)
        return;
    painter->setPen(QPen(colTitleText, 0, Qt::SolidLine));

    const QString upper = m_list->getColumnText(i, 0, false);
    if (!upper.isEmpty()) {
        const int alignment = Qt::AlignTop | (m_list->TitleCentred(i, 0) ? Qt::AlignHCenter : Qt::AlignLeft);
        painter->save();
        painter->setFont(NS_Widgets::fittedFont(painter->font(), upper, r.width()));
        painter->drawText(r, alignment, upper);
        painter->restore();
    }

    const bool wide = m_list->getExpanded();
    const QStringList subs = m_list->getSubWidths(unsigned(i)).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    int x = r.left();
    for (int j = 0; j < subs.size(); ++j) {
        // The width the rows give the sub-column, so that titles stay over their cells.
        const int w = NS_ListColumns::subColumnWidth(subs.at(j), wide);
        const QString t = m_list->getColumnText(i, j, true);
        if (!t.isEmpty()) {
            const int alignment = Qt::AlignBottom | (m_list->TitleCentred(i, j) ? Qt::AlignHCenter : Qt::AlignLeft);
            // A title wider than its sub-column is drawn smaller rather than cut at both ends.
            painter->save();
            painter->setFont(NS_Widgets::fittedFont(painter->font(), t, w));
            painter->drawText(QRect(QPoint(x, r.top()), QPoint(x + w - 1, r.top() + r.height() - 1)), alignment, t);
            painter->restore();
        }
        x += w;
    }
}
