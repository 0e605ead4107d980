// The controls of the processor forms.
#include "effects/processor/processorcontrols.h"

#include "widgets/controls/cdial.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/formhelpers.h"
#include "widgets/graphs/cpixmapmeter.h"

#include <QtGui/QFont>

namespace NSAddOnEffect {

using NSFormHelpers::image;

// Only the family changes, so the form keeps the size and weight it already had.
void setFormFont(QWidget *form)
{
    QFont font = form->font();
    font.setFamily(QStringLiteral("Orvanta Dot Font 1"));
    form->setFont(font);
}

// A `table` of 0 leaves the dial's own display-table id as it was. Click focus means the dial
// never takes the focus by tab.
CDial *formDial(QWidget *parent, const QByteArray &name, const QRect &r, const char *strip, int frames, int table)
{
    auto *d = new CDial(parent, name.constData());
    d->setGeometry(r);
    d->setCombinedImage(image(strip));
    d->setnSubImages(frames);
    if (table != 0)
        d->setTableId(table);
    d->setFocusPolicy(Qt::ClickFocus);
    return d;
}

// Same steps as formDial, minus the table id and with no focus at all.
COnOffButton *formButton(QWidget *parent, const QByteArray &name, const QRect &r, const char *strip, int frames)
{
    auto *b = new COnOffButton(parent, name.constData());
    b->setGeometry(r);
    b->setCombinedImage(image(strip));
    b->setnSubImages(frames);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Auto fill is switched on so that the background colour is actually painted behind the text.
CLabelDisplay *formLabel(QWidget *parent, const QByteArray &name, const QRect &r, const QColor &text,
                         const QColor &background)
{
    auto *l = new CLabelDisplay(parent, name.constData());
    l->setGeometry(r);
    NSFormHelpers::setColours(l, text, background);
    l->setAutoFillBackground(true);
    return l;
}

// Unlike formDial, the meter table id is set even when `table` is 0.
CPixmapMeter *formMeter(QWidget *parent, const QByteArray &name, const QRect &r, const char *strip, int frames,
                        int table)
{
    auto *m = new CPixmapMeter(parent, name.constData());
    m->setGeometry(r);
    m->setCombinedImage(image(strip));
    m->setnSubImages(frames);
    m->setMeterTableId(table);
    m->setFocusPolicy(Qt::NoFocus);
    return m;
}

} // namespace NSAddOnEffect
