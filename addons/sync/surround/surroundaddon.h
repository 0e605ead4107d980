// The surround add-on object, its "&Synchronization" menu updater and the identifiers its windows use.
#pragma once

#include "addonbase.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>

class IClientServices;
class IMemAPI;

// Texts of this library are made on the heap (QString::fromLatin1, tr), never as QStringLiteral:
// Qt's process-wide caches (fonts, pixmaps) keep such strings after the library is unloaded.
namespace NSSurroundAddOn {

// Registers the add-on's image collection once per process.
void registerImages();

// Keeps the check mark of "Offline Edit" and the enabled state of "Re-Synchronize..." current
// each time the "&Synchronization" menu opens. GUI thread.
class SurroundQObject : public QObject
{
    Q_OBJECT
public:
    SurroundQObject(IClientServices *services, IMemAPI *api) : m_services(services), m_api(api) {}

public slots:
    void menuAboutToShow();

private:
    IClientServices *m_services;
    IMemAPI *m_api;
};

class SyncIEditorExtensions;

class SurroundAddOn final : public NSSyncCommon::AddOnBase
{
public:
    static const H_GUID guid;
    // Editors: 1 surround editor, 2 pairing dialog, 3 sync window, 4 "Offline Edit", 5 re-synchronise dialog.
    enum Editor { kSurround = 1, kPairing = 2, kSync = 3, kOfflineEdit = 4, kReSync = 5 };

    HRes GP_initialize(IMemAPI *api, IClientServices *services) override;
    int GP_editorCount(HRes *status) override;
    TGP_Information *GP_inforamtion(int n, HRes *status) override;
    QWidget *GP_create(int n, HRes *status) override;
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override;

    IClientServices *services() const { return m_services; }
    IMemAPI *memapi() const { return m_api; }

private:
    ~SurroundAddOn() override = default;
    void destroy() override;

    IClientServices *m_services = nullptr; // not reference-counted
    IMemAPI *m_api = nullptr;              // not reference-counted
    SurroundQObject *m_menuObject = nullptr;
    // The sync windows made by GP_create(3); a closed one drops out. "Offline Edit" makes no
    // notification, so after the toggle these windows read the link's state again.
    QList<QPointer<SyncIEditorExtensions>> m_syncWindows;
};

} // namespace NSSurroundAddOn
