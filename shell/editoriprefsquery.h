// EditorIPrefsQuery: the editor's numbered preferences, their defaults, the user's settings and the console-held ones.
#pragma once

#include "memapi/iprefsquery.h"
#include "shell/genericeditor_global.h"

#include <QtCore/QMap>
#include <QtCore/QSettings>
#include <QtCore/QString>
#include <QtCore/QVariant>

class CompIMPInitialise;

// Ids 0 to 21. Ids 5, 6, 7 and 13 (the confirmations) live on the console while a memory API
// exists: element 140, parameter 0, channels 11, 9, 10 and 12. Ids 8 and 9 hold the chosen
// input and output port's identifier as QUuid text, 11 and 12 their names; the rest are numbers.
//
// Thread: the GUI thread (dialog, layout) and the host's thread inside MPConnect under the
// component lock; the object has no lock of its own (console-held values go through the memory
// API, which locks itself).
class KALO_GENERICEDITOR_EXPORT EditorIPrefsQuery final : public IPrefsQuery
{
public:
    // Settings keys: "/preferences/enum<id>".
    static QString settingsKey(int id);
    // The user's settings, where the component reads the preferences at connection.
    static QSettings userSettings();

    // `component` may be null (no memory API, no client information).
    explicit EditorIPrefsQuery(CompIMPInitialise *component);
    ~EditorIPrefsQuery() override = default;

    // Console-held id with a memory API: the console's value. Otherwise the current set's value,
    // else the default, else an invalid QVariant.
    QVariant getProperty(int id) const override;
    // The identifier in getProperty(9) (output) or getProperty(8) (input); null for text that is
    // no identifier.
    QUuid getGUID(bool output) const override;
    // Console-held id with a memory API: written to the console (its status). Otherwise stored
    // in the current set; 0.
    HRes setProperty(int id, const QVariant &value) override;
    // IMPClientInfo of the component's host object; E_FAIL without result pointer, component or
    // host object.
    HRes getClientInfo(IMPClientInfo **info) override;
    // The current set as a QMap<int, QVariant> in Qt 3 stream form; 0.
    HRes writeToStream(QDataStream &stream) override;
    // Reads the current set in that form, then fills missing defaults; 0, or E_FAIL for a stream
    // that does not hold a whole set (the set is then unchanged).
    HRes readFromStream(QDataStream &stream) override;
    // Reads every preference from `settings` (numbers, then the texts 11, 8, 12, 9), each
    // through setProperty; 0.
    HRes getDefaultPreferences(QSettings &settings) override;
    // Writes every preference to `settings` and syncs it; 0, or E_FAIL when the settings could not
    // be written.
    HRes setDefaultPreferences(QSettings &settings) override;
    // Chooses set 1 (true) or set 0.
    void setClient(bool second) override;

    // While kept (from the connection on), every preference that changes through setProperty or
    // readFromStream is written to the user's settings at once; the component writes them all
    // again when it disconnects. Not kept: the settings are only read and written when asked.
    void keepInSettings(bool keep) { m_keep = keep; }
    bool keptInSettings() const { return m_keep; }

    void setDefaults();
    QVariant getDefault(int id) const { return m_defaults.value(id); }
    void setDefault(int id, const QVariant &value) { m_defaults.insert(id, value); }
    // Whether the current set holds `id`; copies the value when `value` is given.
    bool propertyValueAvailable(int id, QVariant *value = nullptr) const;

private:
    Q_DISABLE_COPY(EditorIPrefsQuery)

    QMap<int, QVariant> &current() { return m_sets[m_current]; }
    const QMap<int, QVariant> &current() const { return m_sets[m_current]; }

    QMap<int, QVariant> m_sets[2];
    int m_current = 0;
    QMap<int, QVariant> m_defaults;
    CompIMPInitialise *m_component;
    bool m_keep = false;
};
