// CLabelDisplay, CHotspotLabel and EditorOpener.
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/displaytext.h"

#include "memapi/iclientservices.h"
#include "memapi/imemapi.h"
#include "memapi/tmemproxy.h"
#include "utilities/cnumedit.h"
#include "utilities/utilities.h"
#include "utilities/widgethelpers.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QStyle>

// Renders the label's face into a cached pixmap that paint events only copy. The face is a frame
// from the combined image or a flat colour, with the text on top. Text, enabled, font, palette and
// size changes rebuild it through updateErasePixmap. While altDisplayBegin calls outnumber handled
// reverts, setText writes the alternative text. handle_altDisplayEnd, run by a timer after
// altDisplayEnd, steps back one level and shows that level's text. CHotspotLabel reports clicks
// inside a rectangle, and EditorOpener turns its modifier-carrying double-click into an editor
// window opened through the proxy's client services.
CLabelDisplay::CLabelDisplay(QWidget *parent, const char *name)
    : QLabel(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setAlignment(alignment() | Qt::AlignHCenter);
    setFocusPolicy(Qt::ClickFocus);
    setTextFormat(Qt::PlainText);
}

CLabelDisplay::~CLabelDisplay() = default;

void CLabelDisplay::setnSubImages(int count) { m_subImages = std::max(count, 1); }

void CLabelDisplay::setText(const QString &text)
{
    // At depth 0 the main text is written; at any greater depth only m_altText changes, so the
    // main text waits unchanged for the revert.
    QString &slot = m_altDepth != 0 ? m_altText : m_mainText;
    // A null and an empty text count as different here. m_textSet lets the first call through even
    // when the text equals the still-null slot.
    if (m_textSet && slot == text && slot.isNull() == text.isNull())
        return;
    m_textSet = true;
    slot = text;
    QLabel::setText(text);
    updateErasePixmap(nullptr);
}

void CLabelDisplay::setTextNoUnit(const QString &text)
{
    // Example: "12.5dB" shows as "12.5"; "5" stays "5".
    setText(text.size() >= 2 ? text.left(text.size() - 2) : text);
}

void CLabelDisplay::altDisplayBegin()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    // Raising the depth first sends this and every later setText to the alternative slot.
    ++m_altDepth;
    setText(m_altText);
}

void CLabelDisplay::altDisplayEnd()
{
    if (!NS_Utilities::mainThreadRunning() || m_altDepth < 1)
        return;
    // Each call queues its own 700 ms timer. Extra timers that fire at depth 0 do nothing in
    // handle_altDisplayEnd.
    QTimer::singleShot(kAltDisplayRevertMs, this, &CLabelDisplay::handle_altDisplayEnd);
}

void CLabelDisplay::handle_altDisplayEnd()
{
    if (m_altDepth < 1)
        return;
    --m_altDepth;
    QString &slot = m_altDepth != 0 ? m_altText : m_mainText;
    const QString taken = slot;
    // Emptying the slot first keeps setText from returning early on equal text, so the label
    // redraws this level's text.
    slot = QString();
    setText(taken);
}

void CLabelDisplay::setFocusColor(const QColor &) { setFocusPolicy(Qt::StrongFocus); }

void CLabelDisplay::repaintScreenPrimitive(QPainter &painter)
{
    const bool enabled = isEnabled();
    // A one-frame image on a disabled label falls back to the flat disabled colour.
    if (!m_image.isNull() && (m_subImages >= 2 || enabled)) {
        // An enabled label asks for sub-image 0 and a disabled one for the last. With nSubImages
        // 3, disabled draws index 2.
        NS_Utilities::drawPartialPixmap(painter, QPoint(0, enabled ? 0 : m_subImages - 1), m_image,
                                        QSize(1, m_subImages));
    } else {
        painter.fillRect(rect(), enabled ? palette().color(backgroundRole()) : QColor(52, 54, 63));
    }
    // A disabled label shows no text unless greyOnDisable is set; then it is drawn grey through
    // the Disabled group.
    if (!enabled && !m_greyOnDisable)
        return;
    QPalette pal = palette();
    if (!enabled)
        pal.setColor(QPalette::Disabled, foregroundRole(), QColor(128, 128, 128));
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // The model's text stays in the label (number entry starts from it); only the drawing shows its symbols.
    const QString shown = NS_Widgets::displayText(QLabel::text());
    painter.setFont(NS_Widgets::fittedFont(font(), shown, area.width()));
    style()->drawItemText(&painter, area, int(alignment()), pal, enabled, shown, foregroundRole());
}

void CLabelDisplay::updateErasePixmap(QPixmap *pixmap)
{
    if (pixmap) {
        m_face = *pixmap;
    } else {
        // expandedTo keeps the pixmap at least 1x1 for a label not yet laid out.
        QPixmap face = NS_Utilities::createPixmap(size().expandedTo(QSize(1, 1)), devicePixelRatioF());
        face.fill(Qt::transparent);
        QPainter painter(&face);
        repaintScreenPrimitive(painter);
        painter.end();
        m_face = face;
    }
    update();
}

void CLabelDisplay::changeEvent(QEvent *event)
{
    // The base handler runs first so the new font or palette is in place before the face is
    // rendered again.
    QLabel::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange
        || event->type() == QEvent::PaletteChange)
        updateErasePixmap(nullptr);
}

void CLabelDisplay::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    updateErasePixmap(nullptr);
}

void CLabelDisplay::paintEvent(QPaintEvent *)
{
    // A label painted before any text, resize or change event has no face yet.
    if (m_face.isNull())
        updateErasePixmap(nullptr);
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_face);
}

void CLabelDisplay::mouseDoubleClickEvent(QMouseEvent *)
{
    if (!m_editable)
        return;
    // The editor is made on the first double-click and reused afterwards; its proposals come back
    // through acceptNum.
    if (!m_numEdit) {
        m_numEdit = new NS_Utilities::CNumEdit(this, nullptr);
        connect(m_numEdit, &NS_Utilities::CNumEdit::numberProposed, this, &CLabelDisplay::acceptNum);
    }
    // With no edit format the editor gets "%.1f".
    const QByteArray format = (m_editFormat.isNull() ? QStringLiteral("%.1f") : m_editFormat).toLatin1();
    m_numEdit->doEdit(QLabel::text(), format.constData());
}

CHotspotLabel::CHotspotLabel(QWidget *parent, const char *)
    : CLabelDisplay(parent, nullptr)
{
}

namespace {
// Strictly inside: points on the border do not count.
bool strictlyContains(const QRect &r, const QPoint &p)
{
    // right() and bottom() are inclusive, so QRect(0,0,10,10) accepts x and y only from 1 to 8.
    return !r.isNull() && p.x() > r.left() && p.x() < r.right() && p.y() > r.top() && p.y() < r.bottom();
}
} // namespace

void CHotspotLabel::mousePressEvent(QMouseEvent *event)
{
    // m_hotButtons is a mask of buttons; with the default only left presses inside the spot emit.
    if ((int(event->button()) & m_hotButtons) && strictlyContains(m_hotSpot, event->position().toPoint()))
        emit hotspotClicked();
}

void CHotspotLabel::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !strictlyContains(m_hotSpot, event->position().toPoint()))
        return;
    emit hotspotDoubleClicked();
    // Both overloads fire; the int one carries the modifiers as button-state bits for
    // EditorOpener's comparison.
    emit hotspotDoubleClicked(NS_Utilities::modifierStateFrom(event->modifiers()));
}

// Accepting every key keeps key presses from reaching the parent widget.
void CHotspotLabel::keyPressEvent(QKeyEvent *event) { event->accept(); }

EditorOpener::EditorOpener(CHotspotLabel *label, TMemProxy *proxy, const QUuid &editor, int number,
                           int buttons, int channelOffset)
    : QObject(label)
    , m_editor(editor)
    , m_number(number)
    , m_buttons(buttons)
    , m_proxy(proxy)
    , m_channelOffset(channelOffset)
{
    // Without a label or a proxy nothing is connected and the opener never acts.
    if (label && proxy)
        connect(label, qOverload<int>(&CHotspotLabel::hotspotDoubleClicked), this,
                qOverload<int>(&EditorOpener::openAnEditor));
}

void EditorOpener::openAnEditor() { openAnEditor(NS_Utilities::modifierState()); }

void EditorOpener::openAnEditor(int state)
{
    // The state carries the modifier bits and the buttons; only the modifiers are compared.
    const int modifiers = state & (NS_Utilities::kShiftButton | NS_Utilities::kControlButton | NS_Utilities::kAltButton);
    // The masked bits must match exactly: with m_buttons set to kControlButton, Ctrl is accepted
    // and Ctrl+Shift rejected.
    if (m_buttons != -1 && modifiers != m_buttons)
        return;
    if (!m_proxy || !m_proxy->memAPI() || !m_proxy->memAPI()->MAPI_cs())
        return;
    QWidget *widget = nullptr;
    // A non-zero result or no widget leaves things as they are.
    if (m_proxy->memAPI()->MAPI_cs()->CS_openEditor(m_editor, m_number, &widget, nullptr, false) != 0 || !widget)
        return;
    // Example: proxy channel 3 with offset 1 gives the window channel 4.
    widget->setProperty("channel", int(m_proxy->channel) + m_channelOffset);
    widget->show();
    widget->setFocus();
}
