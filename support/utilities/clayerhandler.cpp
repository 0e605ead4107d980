// CLayerHandler: layer menu, right-click filter and default layer sets in the user's settings.
#include "utilities/clayerhandler.h"

#include "utilities/layerbase.h"
#include "utilities/usersettings.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtGui/QAction>
#include <QtGui/QContextMenuEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <cstdint>

CLayerHandler::CLayerHandler(QObject *parent)
    : QObject(parent)
{
}

CLayerHandler::~CLayerHandler() = default;

layerBase *CLayerHandler::getCurrentLayerBase() const
{
    // Null when there is no parent or it is not a layerBase; the slots then do nothing.
    return dynamic_cast<layerBase *>(parent());
}

layerBase *CLayerHandler::findLayer(QObject *object)
{
    // The walk starts with the object itself, so a watched widget that is itself a layerBase is
    // found.
    for (; object; object = object->parent()) {
        if (auto *layer = dynamic_cast<layerBase *>(object))
            return layer;
    }
    return nullptr;
}

bool CLayerHandler::populateLayerMenu(QMenu *menu, layerBase *layer)
{
    if (!menu)
        return false;
    // Clearing first lets the same menu be filled again without actions from an earlier fill.
    menu->clear();
    QAction *showAllAction = menu->addAction(QStringLiteral("Show All"));
    QAction *foldAllAction = menu->addAction(QStringLiteral("Fold All"));
    menu->addSeparator();

    bool any = false;
    if (layer) {
        // With the menu as context object, each connection lasts only as long as the menu.
        connect(showAllAction, &QAction::triggered, menu, [layer] { setBitMask(layer, 0xFFFFFFFFu); });
        connect(foldAllAction, &QAction::triggered, menu, [layer] { setBitMask(layer, 0); });
        unsigned int index = 0;
        int item = 0;
        // Names are asked for with index 0, 1, 2… until getLayerName gives null; item follows
        // index and is the number handed to the layer's calls.
        while (const char *name = layer->getLayerName(index)) {
            QString text = QString::fromUtf8(name);
            text.replace(u'_', u'-');
            QAction *action = menu->addAction(QStringLiteral("Show %1").arg(text));
            action->setData(item);
            action->setCheckable(true);
            action->setChecked(!layer->isLayerHidden(item));
            // Reads isLayerHidden at click time and passes its negation to modifyLayer, so the
            // result does not depend on the check mark set when the menu was built.
            connect(action, &QAction::triggered, menu, [layer, item] {
                layer->modifyLayer(item, !layer->isLayerHidden(item));
            });
            any = true;
            ++index;
            ++item;
        }
    }
    // Without layer names the menu keeps the two actions, disabled, and runMenu does not show it.
    if (!any) {
        showAllAction->setEnabled(false);
        foldAllAction->setEnabled(false);
    }
    return any;
}

bool CLayerHandler::executeLayerMenu(layerBase *layer, const QPoint &globalPosition)
{
    if (!layer)
        return false;
    // The layer parents the menu when it is a widget; otherwise the menu has no parent.
    return runMenu(dynamic_cast<QWidget *>(layer), layer, globalPosition);
}

bool CLayerHandler::eventFilter(QObject *watched, QEvent *event)
{
    // Every other event goes on to the watched object untouched.
    if (event->type() != QEvent::ContextMenu)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    layerBase *layer = findLayer(watched);
    if (!widget || !layer)
        return false;
    // Returning true when the menu was shown consumes the context-menu event, so the widget's own
    // handling does not run; without layers the event passes on.
    return runMenu(widget, layer, static_cast<QContextMenuEvent *>(event)->globalPos());
}

bool CLayerHandler::runMenu(QWidget *parent, layerBase *layer, const QPoint &globalPosition)
{
    // On the heap and guarded: an action may delete the parent, and the menu with it.
    QPointer<QMenu> menu = new QMenu(parent);
    const bool hasLayers = populateLayerMenu(menu, layer);
    if (hasLayers)
        menu->exec(globalPosition);
    // Deleting through the guard removes the menu and its actions now; when an action already
    // destroyed it, the pointer is null and the delete does nothing.
    delete menu.data();
    return hasLayers;
}

void CLayerHandler::changeLayer(int layer)
{
    if (layerBase *base = getCurrentLayerBase())
        base->modifyLayer(layer, !base->isLayerHidden(layer));
}

void CLayerHandler::showAll()
{
    setBitMask(getCurrentLayerBase(), 0xFFFFFFFFu);
}

void CLayerHandler::foldAll()
{
    setBitMask(getCurrentLayerBase(), 0);
}

void CLayerHandler::setDefault()
{
    storeDefaultLayering(getCurrentLayerBase());
}

unsigned int CLayerHandler::getBitMask(layerBase *layer)
{
    return layer ? layer->getVisibility() : 0;
}

void CLayerHandler::setBitMask(layerBase *layer, unsigned int mask)
{
    if (layer)
        layer->setVisibility(mask);
}

QString CLayerHandler::defaultLayeringKey(const QString &layerSetName)
{
    // E.g. the layer set "Mixer" gives "Mixer/Preferences/LayerDefault", one group per layer set.
    return layerSetName + QStringLiteral("/Preferences/LayerDefault");
}

void CLayerHandler::applyDefaultLayering(layerBase *layer)
{
    // Without a layer set name there is no key, so nothing is read and the visibility stays.
    if (!layer || layer->layerSetName().isEmpty())
        return;
    const QSettings settings(QSettings::UserScope, QLatin1String(NS_Utilities::kSettingsOrganisation),
                             QLatin1String(NS_Utilities::kSettingsApplication));
    const QString key = defaultLayeringKey(layer->layerSetName());
    if (!settings.contains(key))
        return;
    // Accepts the mask written as an unsigned or as a signed 32-bit number.
    bool ok = false;
    const qlonglong value = settings.value(key).toLongLong(&ok);
    // E.g. a stored -1 is in range and casts to 0xFFFFFFFF, every bit set; 4294967296 or a
    // non-number is ignored and the current visibility stays.
    if (ok && value >= qlonglong(INT32_MIN) && value <= qlonglong(UINT32_MAX))
        layer->setVisibility(static_cast<unsigned int>(value));
}

void CLayerHandler::storeDefaultLayering(layerBase *layer)
{
    if (!layer || layer->layerSetName().isEmpty())
        return;
    QSettings settings(QSettings::UserScope, QLatin1String(NS_Utilities::kSettingsOrganisation),
                       QLatin1String(NS_Utilities::kSettingsApplication));
    // Written under the same key that applyDefaultLayering reads, replacing any earlier default of
    // the layer set.
    settings.setValue(defaultLayeringKey(layer->layerSetName()), layer->getVisibility());
}
