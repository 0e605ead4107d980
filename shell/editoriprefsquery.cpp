// EditorIPrefsQuery: the editor's numbered preferences, their defaults, the user's settings and the console-held ones.
#include "shell/editoriprefsquery.h"

#include "memapi/imemapi.h"
#include "shell/compimpinitialise.h"

#include <QtCore/QDataStream>
#include <QtCore/QSettings>
#include <QtCore/QUuid>

#include "utilities/usersettings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace {

// Marks an id whose value lives on the console and has no default here.
constexpr std::uint32_t kNoDefault = 0xDEADBEEFu;

// Numeric preferences in the order they are read and written, with their defaults.
constexpr std::array<std::pair<int, std::uint32_t>, 18> kNumberDefaults{{
    {0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {10, 1}, {5, kNoDefault}, {6, kNoDefault},
    {7, kNoDefault}, {13, kNoDefault}, {14, 0}, {15, 1}, {16, 1}, {17, 0}, {18, 0}, {19, 0},
    {20, 0}, {21, 0},
}};
// Text preferences in the order they are read and written.
constexpr std::array<int, 4> kTextIds{11, 8, 12, 9};

// The console's preference parameter that holds a confirmation id; -1 for other ids.
constexpr short kPreferenceElement = 140; // kSetupPreference
constexpr short kPreferenceParam = 0;     // kPreference
// Maps each confirmation id to its console channel: 5 → 11, 6 → 9, 7 → 10, 13 → 12. So
// getProperty(6) with a memory API reads element 140, parameter 0, channel 9. Every other id gives
// -1 and stays in the local set.
int consoleChannel(int id)
{
    switch (id) {
    case 5: return 11;
    case 6: return 9;
    case 7: return 10;
    case 13: return 12;
    default: return -1;
    }
}

// Tells setProperty whether to write the user's settings as text or as a number.
bool isTextId(int id)
{
    return std::find(kTextIds.begin(), kTextIds.end(), id) != kTextIds.end();
}

// Default for ids 8 and 9: the null identifier as braced text. getGUID then yields a null QUuid
// while no port has been chosen.
QString nullIdentifierText()
{
    return QUuid().toString(QUuid::WithBraces);
}

// Qt 3 stream form of the set: count, then (key, value) pairs in key order.
constexpr int kStreamVersion = QDataStream::Qt_3_3;

} // namespace

// For example, id 13 gives "/preferences/enum13".
QString EditorIPrefsQuery::settingsKey(int id)
{
    return QStringLiteral("/preferences/enum%1").arg(id);
}

QSettings EditorIPrefsQuery::userSettings()
{
    return QSettings(QSettings::UserScope, QString::fromLatin1(NS_Utilities::kSettingsOrganisation),
                     QString::fromLatin1(NS_Utilities::kPreferencesApplication));
}

EditorIPrefsQuery::EditorIPrefsQuery(CompIMPInitialise *component) : m_component(component)
{
    setDefaults();
}

// Only ids with a known default that the current set lacks get an entry. Ids marked kNoDefault
// never get one, and insert overwrites an earlier default of the same id. Ids the current set
// already holds keep whatever default they had before.
void EditorIPrefsQuery::setDefaults()
{
    for (const auto &[id, value] : kNumberDefaults)
        if (value != kNoDefault && !current().contains(id))
            m_defaults.insert(id, int(value));
    for (int id : {8, 9})
        if (!current().contains(id))
            m_defaults.insert(id, nullIdentifierText());
}

// Looks only at the set chosen by setClient; it never consults the defaults or the console.
bool EditorIPrefsQuery::propertyValueAvailable(int id, QVariant *value) const
{
    const auto it = current().constFind(id);
    if (it == current().constEnd())
        return false;
    if (value)
        *value = it.value();
    return true;
}

QVariant EditorIPrefsQuery::getProperty(int id) const
{
    const int channel = consoleChannel(id);
    // Without a memory API, a console-held id falls back to the local set, which is where
    // setProperty stores it in that case.
    if (channel >= 0 && m_component && m_component->memAPI())
        return QVariant(m_component->memAPI()->MAPI_getIndParam(kPreferenceElement, kPreferenceParam,
                                                                 short(channel), false, nullptr));
    QVariant value;
    if (propertyValueAvailable(id, &value))
        return value;
    return m_defaults.value(id);
}

QUuid EditorIPrefsQuery::getGUID(bool output) const
{
    return QUuid::fromString(getProperty(output ? 9 : 8).toString());
}

HRes EditorIPrefsQuery::setProperty(int id, const QVariant &value)
{
    // The old value is taken only while kept, so the settings are written only for a real change.
    // The comparison rereads through getProperty, so a console-held id is checked against the
    // console's answer after the write.
    const QVariant before = m_keep ? getProperty(id) : QVariant();
    const int channel = consoleChannel(id);
    HRes result = S_OK;
    if (channel >= 0 && m_component && m_component->memAPI()) {
        IMemAPI *api = m_component->memAPI();
        // The value goes to the console as an int, and the console's status becomes this call's
        // result.
        result = api->MAPI_setIndParam(kPreferenceElement, kPreferenceParam, short(channel), value.toInt(),
                                       api->MAPI_dirtyAllFlags(nullptr), IMemAPI::kPostSend);
    } else {
        current().insert(id, value);
    }
    // A failed console write leaves the settings untouched.
    if (m_keep && result == S_OK && getProperty(id) != before) {
        QSettings settings = userSettings();
        if (isTextId(id))
            settings.setValue(settingsKey(id), getProperty(id).toString());
        else
            settings.setValue(settingsKey(id), getProperty(id).toInt());
    }
    return result;
}

HRes EditorIPrefsQuery::getClientInfo(IMPClientInfo **info)
{
    // A null result pointer, component or host object gives E_FAIL before any query.
    if (!info || !m_component || !m_component->hostObject())
        return E_FAIL;
    return m_component->hostObject()->QueryInterface(IID_IMPClientInfo, reinterpret_cast<void **>(info));
}

HRes EditorIPrefsQuery::writeToStream(QDataStream &stream)
{
    // The caller's stream version is put back, so fields the caller writes afterwards keep their
    // own form.
    const int version = stream.version();
    stream.setVersion(kStreamVersion);
    stream << current();
    stream.setVersion(version);
    return S_OK;
}

HRes EditorIPrefsQuery::readFromStream(QDataStream &stream)
{
    const int version = stream.version();
    stream.setVersion(kStreamVersion);
    QMap<int, QVariant> set;
    stream >> set;
    stream.setVersion(version);
    // The status is checked after the version is restored. A short or bad stream discards the
    // partial set, leaving the current one unchanged.
    if (stream.status() != QDataStream::Ok)
        return E_FAIL;
    // The whole current set is replaced; setDefaults then adds defaults for ids the loaded set
    // lacks.
    current() = set;
    setDefaults();
    // While kept, every preference is written out at once. A failure of that write is not passed
    // on: the call still answers 0.
    if (m_keep) {
        QSettings settings = userSettings();
        setDefaultPreferences(settings);
    }
    return S_OK;
}

HRes EditorIPrefsQuery::getDefaultPreferences(QSettings &settings)
{
    for (const auto &entry : kNumberDefaults) {
        const int id = entry.first;
        bool ok = false;
        // A missing key yields the current value. A stored value that does not convert to an int
        // (ok false) also falls back to it. Each value goes through setProperty, so console-held
        // ids are sent to the console.
        int value = settings.value(settingsKey(id), getProperty(id).toInt()).toInt(&ok);
        if (!ok)
            value = getProperty(id).toInt();
        setProperty(id, value);
    }
    // Texts in the order 11, 8, 12, 9, each defaulting to its current text.
    for (int id : kTextIds)
        setProperty(id, settings.value(settingsKey(id), getProperty(id).toString()).toString());
    return S_OK;
}

HRes EditorIPrefsQuery::setDefaultPreferences(QSettings &settings)
{
    for (const auto &entry : kNumberDefaults)
        settings.setValue(settingsKey(entry.first), getProperty(entry.first).toInt());
    for (int id : kTextIds)
        settings.setValue(settingsKey(id), getProperty(id).toString());
    // Written out now, so that a settings file that cannot be written is reported to the caller.
    settings.sync();
    return settings.status() == QSettings::NoError ? S_OK : E_FAIL;
}

void EditorIPrefsQuery::setClient(bool second)
{
    // Any false gives set 0. Switching sets changes what getProperty and setProperty use; the
    // defaults are shared by both sets.
    m_current = second ? 1 : 0;
}
