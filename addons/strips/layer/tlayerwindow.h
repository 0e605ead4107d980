// TStripGroup, TLayerWindow and EX_postInitializeHelper: the row of identical strips and the scrolling window every strip window is built on.
#pragma once

#include "memapi/imemapi.h"
#include "utilities/clayerdata.h"
#include "utilities/clayerhandler.h"
#include "utilities/layerbase.h"
#include "widgets/controls/ccompositeaux.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QScrollArea>

#include <cstdint>

namespace NSStrips {

// The strips of class T among `root`'s descendants, in creation order (depth first).
template <class T>
QList<T *> stripsOf(const QObject *root)
{
    QList<T *> strips;
    if (root)
        for (QObject *object : root->findChildren<QObject *>())
            if (auto *strip = dynamic_cast<T *>(object))
                strips.append(strip);
    return strips;
}

// The row of `count` strips of class T, numbered from `first`. T is a QWidget form with a
// constructor (parent, name), getLayeringData(), setLayerNumber(int) and
// modifyOverride(int, bool, unsigned) → bool; its first QFrame descendant spans the whole strip.
// Strips are fixed at that frame's size and placed side by side; folding moves layer widgets up
// over folded ones and the group's height clips what is left below. GUI thread only.
template <class T>
class TStripGroup : public QWidget
{
public:
    explicit TStripGroup(QWidget *parent = nullptr) : QWidget(parent)
    {
        setAttribute(Qt::WA_StaticContents);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void Init(int count, int first)
    {
        m_count = count;
        for (int i = 0; i < count; ++i)
            addChannelStrip(nullptr, first + i);
        updateLayers();
    }

    void addChannelStrip(QWidget *parent, int number)
    {
        T *strip = new T(parent ? parent : this, QStringLiteral("ChannelStrip%1").arg(number).toLatin1().constData());
        strip->setAttribute(Qt::WA_StaticContents);
        if (m_stripHeight == 0 || m_stripWidth == 0) {
            calcSizes(strip);
            if (m_stripHeight != 0 && m_stripWidth != 0) {
                m_firstStrip = strip;
                m_collapsible = strip->getLayeringData().defaultMask();
                for (const QString &name : strip->getLayeringData().layerNames())
                    m_names.append(name.toLatin1());
            }
        }
        // A strip's own size may exceed its outline (minimum size hints): the outline decides.
        if (m_stripWidth > 0 && m_stripHeight > 0)
            strip->setFixedSize(m_stripWidth, m_stripHeight);
        strip->move(m_placed * m_stripWidth, 0);
        ++m_placed;
        strip->setLayerNumber(number);
    }

    void calcSizes(T *strip)
    {
        if (QFrame *frame = strip->template findChild<QFrame *>()) {
            m_stripHeight = frame->geometry().height();
            m_stripWidth = frame->geometry().width();
        }
    }

    // True when it changed anything.
    bool setVisibility(unsigned int mask)
    {
        if (mask == m_visibility)
            return false;
        m_visibility = mask;
        updateLayers();
        return true;
    }
    unsigned int visibility() const { return m_visibility; }
    unsigned int collapsible() const { return m_collapsible; }
    int count() const { return m_count; }
    int stripWidth() const { return m_stripWidth; }
    int stripHeight() const { return m_stripHeight; }

    void modifyLayer(int bit, bool fold)
    {
        if (bit >= 0 && bit < 32)
            m_visibility = fold ? m_visibility & ~(1u << bit) : m_visibility | (1u << bit);
        updateLayers();
    }

    // Lays every strip out under the visibility set; the group's height becomes the shown total
    // (the outline's for strips that declare no layers).
    void updateLayers()
    {
        int y = 0;
        for (T *strip : stripsOf<T>(this)) {
            y = 0;
            int n = 0;
            bool compositeDone = false;
            const CLayerData &data = strip->getLayeringData();
            for (int i = 0; i < data.count(); ++i) {
                const bool foldable = i < 32 && (m_collapsible & (1u << i));
                const bool shown = !foldable || (n < 32 && (m_visibility & (1u << n)));
                const bool laidOut = strip->modifyOverride(i, shown, m_visibility);
                QWidget *w = data.layerWidget(i);
                auto *composite = qobject_cast<CCompositeAux *>(w);
                if (composite && composite->hasLayering()) {
                    if (!compositeDone) {
                        composite->setLayerCollapsed(quint8((n < 32 ? m_visibility >> n : 0u) & 0xFF));
                        composite->setLayerMoved(y);
                        y += composite->height();
                        compositeDone = true;
                    }
                } else if (laidOut && w) {
                    if (w->y() != y)
                        w->move(w->x(), y);
                    y += w->height();
                }
                if (foldable)
                    ++n;
            }
            // A strip without layers has nothing to fold: it keeps its outline.
            if (data.count() == 0)
                y = m_stripHeight;
        }
        // The outline frame clips what its layers hold beyond it.
        setFixedSize(m_count * m_stripWidth, qMin(y, m_stripHeight));
    }

    // Name of the first listed layer at or after `index` (advanced to it); null past the last.
    const char *getLayerName(unsigned int &index) const
    {
        if (!m_firstStrip)
            return nullptr;
        if (m_collapsible != 0)
            while (index < 32 && !(m_collapsible & (1u << index)))
                ++index;
        return index < unsigned(m_names.size()) ? m_names.at(int(index)).constData() : nullptr;
    }

private:
    int m_count = 0;
    int m_placed = 0;
    int m_stripHeight = 0;
    int m_stripWidth = 0;
    unsigned int m_visibility = 0xFFFFFFFFu;
    unsigned int m_collapsible = 0;
    T *m_firstStrip = nullptr;
    QList<QByteArray> m_names; // Latin-1 layer names of the first strip, for getLayerName
};

// The scrolling window of one TStripGroup. Folding changes its height; its width is fixed at
// construction. GUI thread only.
template <class T>
class TLayerWindow : public QScrollArea, public layerBase
{
public:
    TLayerWindow(QWidget *parent, int count, const QString &caption, int first)
        : QScrollArea(parent), m_first(first)
    {
        setAttribute(Qt::WA_StaticContents);
        setWindowTitle(caption);
        setFrameStyle(QFrame::NoFrame);
        setLineWidth(0);
        setWidgetResizable(false);
        m_group = new TStripGroup<T>;
        m_group->Init(count, first);
        setWidget(m_group);
        setMaximumSize(m_group->stripWidth() * count + 2, m_group->height() + 2);
        resize(maximumSize());
        m_handler = new CLayerHandler(this);
    }

    TStripGroup<T> *stripGroup() const { return m_group; }
    int firstNumber() const { return m_first; }

    int getNumLayers() const override { return m_group ? m_group->count() : 0; }
    const char *getLayerName(unsigned int &index) const override
    {
        return m_group ? m_group->getLayerName(index) : nullptr;
    }
    bool isLayerHidden(int bit) const override
    {
        return m_group && bit >= 0 && bit < 32 && !(m_group->visibility() & (1u << bit));
    }
    bool isLayerCollapsible(int index) const override
    {
        return m_group && index >= 0 && index < 32 && (m_group->collapsible() & (1u << index));
    }
    void modifyLayer(int bit, bool fold) override
    {
        if (!m_group)
            return;
        m_group->modifyLayer(bit, fold);
        fitHeight();
    }
    void setVisibility(unsigned int mask) override
    {
        if (!m_group || mask == m_group->visibility())
            return;
        setUpdatesEnabled(false);
        m_group->setVisibility(mask);
        fitHeight();
        setUpdatesEnabled(true);
    }
    unsigned int getVisibility() const override { return m_group ? m_group->visibility() : 0; }
    CLayerHandler *layerHandler() const override { return m_handler; }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        if (!event || !m_handler)
            return;
        setFocus();
        m_handler->executeLayerMenu(this, event->globalPos());
    }

private:
    void fitHeight()
    {
        setMaximumHeight(m_group->height() + 2);
        resize(width(), m_group->height() + 2);
    }

    TStripGroup<T> *m_group = nullptr; // owned through the viewport
    CLayerHandler *m_handler = nullptr;
    int m_first;
};

// Binds the strips of class T of `window` to channels first, first + step, … in creation order.
template <class T, class W>
void EX_postInitializeHelper(W *window, IMemAPI *api, std::int16_t firstChannel, int step)
{
    if (!api || !window || !window->stripGroup())
        return;
    std::int16_t channel = firstChannel;
    for (T *strip : stripsOf<T>(window->stripGroup())) {
        api->MAPI_assignServer(strip, channel);
        channel = std::int16_t(channel + step);
    }
}

} // namespace NSStrips
