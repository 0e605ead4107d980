// The editor's preferences: defaults, the current set, the user's settings and the Qt 3 stream form.
#include "shellfixture.h"

#include "shell/editoriprefsquery.h"
#include "utilities/usersettings.h"

#include <QtCore/QBuffer>
#include <QtCore/QDataStream>
#include <QtCore/QSettings>

using namespace shelltest;

namespace {

const QString kNullIdText = QStringLiteral("{00000000-0000-0000-0000-000000000000}");

struct DefaultCase
{
    int id;
    QVariant value; // invalid: no default here
};

void PrintTo(const DefaultCase &c, std::ostream *os) { *os << "id " << c.id; }

class PreferenceDefaults : public ShellFixture, public ::testing::WithParamInterface<DefaultCase>
{
};

// Each row builds its own EditorIPrefsQuery with no memory API, so nothing is loaded from settings
// or a stream and getProperty can only answer the built-in default; an invalid expected QVariant
// means the id must come back invalid too.
TEST_P(PreferenceDefaults, AFreshObjectAnswersTheDefault)
{
    EditorIPrefsQuery prefs(nullptr);
    EXPECT_EQ(prefs.getProperty(GetParam().id), GetParam().value);
}

// The table lists ids 0 to 18, 21 and 22; rows 5 to 7, 11 to 13 and 22 expect no default at all,
// while 8 and 9 expect the identifier text.
INSTANTIATE_TEST_SUITE_P(
    Ids, PreferenceDefaults,
    ::testing::Values(DefaultCase{0, 0}, DefaultCase{1, 1}, DefaultCase{2, 1}, DefaultCase{3, 1},
                      DefaultCase{4, 1}, DefaultCase{5, {}}, DefaultCase{6, {}}, DefaultCase{7, {}},
                      DefaultCase{8, kNullIdText}, DefaultCase{9, kNullIdText}, DefaultCase{10, 1},
                      DefaultCase{11, {}}, DefaultCase{12, {}}, DefaultCase{13, {}},
                      DefaultCase{14, 0}, DefaultCase{15, 1}, DefaultCase{16, 1},
                      DefaultCase{17, 0}, DefaultCase{18, 0}, DefaultCase{21, 0},
                      DefaultCase{22, {}}));

class Preferences : public ShellFixture
{
protected:
    // The settings the component opens, inside the test's own configuration folder.
    static QSettings userSettings()
    {
        // The organisation and application names are the ones the component's settings use, so
        // this QSettings reads and writes the same store that setDefaultPreferences and
        // getDefaultPreferences are handed.
        return QSettings(QSettings::UserScope, QString::fromLatin1(NS_Utilities::kSettingsOrganisation),
                         QStringLiteral("kalo"));
    }
};

// Id 6 keeps the value 1 in the current set when the object has no memory API, and
// propertyValueAvailable then reports it as set.
TEST_F(Preferences, WithoutAMemoryApiAConsoleHeldIdIsKeptInTheCurrentSet)
{
    EditorIPrefsQuery prefs(nullptr);
    EXPECT_EQ(prefs.setProperty(6, 1), S_OK);
    EXPECT_EQ(prefs.getProperty(6), QVariant(1));
    EXPECT_TRUE(prefs.propertyValueAvailable(6));
}

// getGUID(true) reads id 9 and getGUID(false) reads id 8; once id 8 holds text that does not parse
// as an identifier, getGUID(false) answers a null QUuid.
TEST_F(Preferences, PortIdentifiersComeBackAsIdentifiers)
{
    EditorIPrefsQuery prefs(nullptr);
    const QUuid out = QUuid::createUuid();
    const QUuid in = QUuid::createUuid();
    prefs.setProperty(9, out.toString());
    prefs.setProperty(8, in.toString());
    EXPECT_EQ(prefs.getGUID(true), out);
    EXPECT_EQ(prefs.getGUID(false), in);
    prefs.setProperty(8, QStringLiteral("no identifier"));
    EXPECT_TRUE(prefs.getGUID(false).isNull());
}

// setClient switches between two independent sets: id 0 is set to 3 in the first, the second still
// answers the default 0, and writing 5 there leaves the first set at 3 when switched back.
TEST_F(Preferences, TheTwoSetsAreSeparate)
{
    EditorIPrefsQuery prefs(nullptr);
    prefs.setProperty(0, 3);
    prefs.setClient(true);
    EXPECT_EQ(prefs.getProperty(0), QVariant(0));
    prefs.setProperty(0, 5);
    prefs.setClient(false);
    EXPECT_EQ(prefs.getProperty(0), QVariant(3));
}

// The inner scope writes through one object; a fresh object then has to rebuild the same values
// from the settings alone.
TEST_F(Preferences, SettingsHoldNumbersAndTextsUnderTheirKeysAndReadBack)
{
    const QUuid in = QUuid::createUuid();
    {
        EditorIPrefsQuery prefs(nullptr);
        prefs.setProperty(0, 4);
        prefs.setProperty(14, 1);
        prefs.setProperty(8, in.toString());
        prefs.setProperty(11, QStringLiteral("port in"));
        prefs.setProperty(5, 1);
        QSettings settings = userSettings();
        EXPECT_EQ(prefs.setDefaultPreferences(settings), S_OK);
        settings.sync();
        // Only the test's own configuration folder is written.
        EXPECT_TRUE(settings.fileName().startsWith(m_config.path())) << qPrintable(settings.fileName());
        // Each id is stored under "/preferences/enum<id>": numbers as numbers, identifiers and
        // port names as text.
        EXPECT_EQ(settings.value(QStringLiteral("/preferences/enum0")).toInt(), 4);
        EXPECT_EQ(settings.value(QStringLiteral("/preferences/enum8")).toString(), in.toString());
        // Id 9 was never set, so its default identifier text is what gets stored.
        EXPECT_EQ(settings.value(QStringLiteral("/preferences/enum9")).toString(), kNullIdText);
        EXPECT_EQ(settings.value(QStringLiteral("/preferences/enum12")).toString(), QString());
        // Every id in this list must get a key even when it was left at its default, while id 22
        // must get none.
        for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 10, 13, 14, 15, 16, 17, 18, 19, 20, 21})
            EXPECT_TRUE(settings.contains(EditorIPrefsQuery::settingsKey(id))) << id;
        EXPECT_FALSE(settings.contains(QStringLiteral("/preferences/enum22")));
    }
    EditorIPrefsQuery fresh(nullptr);
    QSettings settings = userSettings();
    EXPECT_EQ(fresh.getDefaultPreferences(settings), S_OK);
    EXPECT_EQ(fresh.getProperty(0), QVariant(4));
    EXPECT_EQ(fresh.getProperty(14), QVariant(1));
    EXPECT_EQ(fresh.getProperty(5), QVariant(1));
    EXPECT_EQ(fresh.getGUID(false), in);
    EXPECT_EQ(fresh.getProperty(11), QVariant(QStringLiteral("port in")));
}

// "many" does not convert to a number, so getDefaultPreferences keeps id 1 at its held default of
// 1 and does not turn it into 0.
TEST_F(Preferences, ANonNumberInTheSettingsKeepsTheValueHeld)
{
    QSettings settings = userSettings();
    settings.setValue(QStringLiteral("/preferences/enum1"), QStringLiteral("many"));
    EditorIPrefsQuery prefs(nullptr);
    prefs.getDefaultPreferences(settings);
    EXPECT_EQ(prefs.getProperty(1), QVariant(1));
}

// One changed id produces exactly one record, so the byte layout can be checked in full and then
// read into a second object.
TEST_F(Preferences, TheSetIsStreamedInQt3FormAndReadBack)
{
    EditorIPrefsQuery prefs(nullptr);
    prefs.setProperty(1, 0);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        EXPECT_EQ(prefs.writeToStream(out), S_OK);
    }
    // count 1, key 1, Qt 3 int (0x10), value 0
    EXPECT_EQ(bytes.toHex(), QByteArray("00000001" "00000001" "00000010" "00000000"));
    EditorIPrefsQuery other(nullptr);
    QDataStream in(bytes);
    EXPECT_EQ(other.readFromStream(in), S_OK);
    EXPECT_EQ(other.getProperty(1), QVariant(0));
}

// The stream announces two records but stops after the key and type tag of the first one; the read
// must fail without replacing the value 6 that was already held.
TEST_F(Preferences, ATruncatedStreamLeavesTheSetAsItWas)
{
    EditorIPrefsQuery prefs(nullptr);
    prefs.setProperty(0, 6);
    const QByteArray bytes = QByteArray::fromHex("00000002" "00000001" "00000010");
    QDataStream in(bytes);
    EXPECT_EQ(prefs.readFromStream(in), E_FAIL);
    EXPECT_EQ(prefs.getProperty(0), QVariant(6));
}

} // namespace
