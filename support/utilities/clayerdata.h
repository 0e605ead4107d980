// CLayerData: the layer widgets a layered window registers, their names and the default layer mask.
#pragma once

#include "utilities/utilities_global.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

class KALO_UTILITIES_EXPORT CLayerData
{
public:
    // Appends `widget` under `name` (its object name when null); ignores a null widget. When
    // shown by default, sets bit (layer count − 1) of the default mask: only the first 32
    // layers can be shown by default.
    void appendUILayer(QWidget *widget, bool shownByDefault, const char *name = nullptr);

    int count() const { return int(m_widgets.size()); }
    // The widget of layer `index`; null when out of range or deleted.
    QWidget *layerWidget(int index) const { return m_widgets.value(index); }
    const QStringList &layerNames() const { return m_names; }
    unsigned int defaultMask() const { return m_defaultMask; }

private:
    QList<QPointer<QWidget>> m_widgets;
    QStringList m_names;
    unsigned int m_defaultMask = 0;
};
