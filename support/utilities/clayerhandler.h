// CLayerHandler: the layer menu of a layered window, its right-click filter and the stored default layer set.
#pragma once

#include "utilities/utilities_global.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>

class QMenu;
class layerBase;

// Child of a layered window (its parent is the layerBase it serves). Windows install it as
// event filter on their widgets so that a right click anywhere opens the layer menu.
// GUI thread only.
class KALO_UTILITIES_EXPORT CLayerHandler : public QObject
{
    Q_OBJECT

public:
    explicit CLayerHandler(QObject *parent = nullptr);
    ~CLayerHandler() override;

    // The parent as a layerBase, or null.
    layerBase *getCurrentLayerBase() const;
    // `object` itself or its nearest ancestor that is a layerBase; null when none.
    static layerBase *findLayer(QObject *object);

    // Clears `menu` and fills it with "Show All", "Fold All", a separator and one checkable
    // "Show <name>" item per layer ("_" shown as "-"; the layer's index in QAction::data()).
    // The items act on `layer`. False (and the two actions disabled) when there is no menu, no
    // layer or no layer name.
    bool populateLayerMenu(QMenu *menu, layerBase *layer);
    // Runs the layer menu of `layer` modally at `globalPosition`; true when it had layers and
    // was shown.
    bool executeLayerMenu(layerBase *layer, const QPoint &globalPosition);

    static unsigned int getBitMask(layerBase *layer);
    static void setBitMask(layerBase *layer, unsigned int mask);

    // Applies the default stored for the layer set of `layer`, when one is stored.
    static void applyDefaultLayering(layerBase *layer);
    // Stores `layer`'s visibility mask as the default of its layer set (nothing for a layer
    // without a layer set name).
    static void storeDefaultLayering(layerBase *layer);
    // The settings key of a layer set's default: "<name>/Preferences/LayerDefault".
    static QString defaultLayeringKey(const QString &layerSetName);

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    // On the current layer base.
    void changeLayer(int layer);
    void showAll();
    void foldAll();
    void setDefault();

private:
    bool runMenu(QWidget *parent, layerBase *layer, const QPoint &globalPosition);

    Q_DISABLE_COPY(CLayerHandler)
};
