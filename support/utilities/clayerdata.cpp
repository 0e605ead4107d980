// CLayerData: registration of layer widgets.
#include "utilities/clayerdata.h"

void CLayerData::appendUILayer(QWidget *widget, bool shownByDefault, const char *name)
{
    if (!widget)
        return;
    m_widgets.append(widget);
    m_names.append(name ? QString::fromUtf8(name) : widget->objectName());
    const qsizetype bit = m_widgets.size() - 1;
    // The bit is the layer's index: the fifth layer sets bit 4 (0x10), and a layer from index 32
    // on never enters the mask.
    if (shownByDefault && bit < 32)
        m_defaultMask |= 1u << bit;
}
