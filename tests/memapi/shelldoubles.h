// Test doubles of the shell's side of the memory API: port object, preferences and client services.
#pragma once

#include "memapi/iclientservices.h"
#include "memapi/imemapi.h"
#include "memapi/iprefsquery.h"
#include "memapi/tmidiproxyinout.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QVariant>

// Records what the memory API writes; hands incoming messages to the API as the shell's port does.
class FakePort : public TMIDIProxyInOut
{
public:
    // The API pointer may stay null, in which case read reports zero bytes instead of forwarding
    // to the API.
    explicit FakePort(IMemAPI *api = nullptr) : api(api) {}
    ~FakePort() override = default;

    // Keeps a copy of each message whose first byte is 0xF0, without that byte, so tests compare
    // only what follows it. A length below 1 is dropped before the first byte is read. Every call
    // returns 1, whether the message was recorded or not.
    int write(int length, const void *data) override
    {
        const auto *bytes = static_cast<const unsigned char *>(data);
        if (length < 1 || bytes[0] != 0xF0)
            return 1; // not sent, reported as success
        written.append(QByteArray(reinterpret_cast<const char *>(bytes + 1), length - 1));
        return 1;
    }
    // Forwards the caller's buffer, length and both flags to the API's port reader as port 0, so
    // incoming data takes the same path as from the shell's port. The result is narrowed to int.
    int read(int length, const void *data, bool withoutStatus, bool ignore) override
    {
        return api ? int(api->MAPI_readMIDIFromPort(0, data, length, withoutStatus, ignore)) : 0;
    }

    IMemAPI *api;
    // Recorded messages in the order they were written, each without its leading 0xF0.
    QList<QByteArray> written;
};

// Preferences by number; the default of a missing one is an invalid QVariant.
class FakePrefs : public IPrefsQuery
{
public:
    ~FakePrefs() override = default;

    // QMap::value returns a default-constructed, invalid QVariant for an id that was never set.
    QVariant getProperty(int id) const override { return properties.value(id); }
    QUuid getGUID(bool) const override { return {}; }
    // Setting an id that is already present overwrites its earlier value. Every call reports
    // success.
    HRes setProperty(int id, const QVariant &value) override
    {
        properties.insert(id, value);
        return S_OK;
    }
    HRes getClientInfo(IMPClientInfo **) override { return E_NOTIMPL; }
    HRes writeToStream(QDataStream &) override { return S_OK; }
    HRes readFromStream(QDataStream &) override { return S_OK; }
    HRes getDefaultPreferences(QSettings &) override { return S_OK; }
    HRes setDefaultPreferences(QSettings &) override { return S_OK; }
    void setClient(bool) override {}

    QMap<int, QVariant> properties;
};

// Client services that open nothing.
class FakeServices : public IClientServices
{
public:
    ~FakeServices() override = default;

    HRes CS_mainWidget(QWidget **) override { return E_FAIL; }
    HRes CS_modulePath(IUnknown *, QString &) override { return E_FAIL; }
    HRes CS_iUnk(const QUuid &, IUnknown **) override { return E_FAIL; }
    HRes CS_isEditorOpened(const QUuid &, int, QWidget **) override { return E_FAIL; }
    HRes CS_reparent(QWidget *, QWidget *, const QPoint &, bool) override { return E_FAIL; }
    // Counts each attempt even though every call fails, so a test can tell whether an editor was
    // asked for.
    HRes CS_openEditor(const QUuid &, int, QWidget **, const QRect *, bool) override
    {
        ++openCalls;
        return E_FAIL;
    }
    HRes CS_closeEditor(QWidget *) override { return E_FAIL; }
    HRes CS_reopenDefaultEditors(bool) override { return S_OK; }
    HRes CS_menuObject(const QString &, QMenu **) override { return E_FAIL; }
    HRes CS_menuObjectFromID(int, QMenu **) override { return E_FAIL; }
    HRes CS_activeWindow(QWidget **) override { return E_FAIL; }
    HRes CS_updatePortInformation() override { return S_OK; }
    HRes CS_closeParent() override { return S_OK; }
    HRes CS_showHelp(const QString &) override { return S_OK; }
    HRes CS_saveViaStream(QDataStream &) override { return S_OK; }
    HRes CS_loadViaStream(QDataStream &) override { return S_OK; }
    CompIMPInitialise *CS_compInitialize() override { return nullptr; }
    void *CS_queryInterface(const QUuid &) override { return nullptr; }

    // Number of CS_openEditor calls so far. Nothing resets it.
    int openCalls = 0;
};
