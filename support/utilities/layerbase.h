// layerBase: the interface of a window built of layers (rows of controls) that the user shows or folds away.
#pragma once

#include "utilities/utilities_global.h"

#include <QtCore/QString>

class CLayerHandler;

// Implemented by the layered windows next to their QWidget base; CLayerHandler finds it with
// dynamic_cast. GUI thread only.
class KALO_UTILITIES_EXPORT layerBase
{
public:
    explicit layerBase(const QString &layerSetName = QString());
    virtual ~layerBase();

    // Name of the layer at `index`; null past the last layer. It may advance `index` past
    // layers it does not list.
    virtual const char *getLayerName(unsigned int &index) const = 0;
    virtual bool isLayerHidden(int layer) const = 0;
    virtual bool isLayerCollapsible(int layer) const = 0;
    virtual void modifyLayer(int layer, bool hidden) = 0;
    virtual int getNumLayers() const = 0;
    // Bit i set = layer i shown.
    virtual void setVisibility(unsigned int mask) = 0;
    virtual unsigned int getVisibility() const = 0;
    virtual CLayerHandler *layerHandler() const = 0;

    // The key under which the default layer set of this kind of window is stored.
    QString layerSetName() const { return m_layerSetName; }
    void setLayerSetName(const QString &name) { m_layerSetName = name; }

protected:
    QString m_layerSetName;
};
