// The display text of the model's texts (infinity and note codes) and the font stand-ins.
#include "widgets/controls/displaytext.h"
#include "widgets/controls/notevalues.h"
#include "widgets/controls/widgetfonts.h"

#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace {

// Builds a one-code-point string from UCS-4, so symbols above 0xFFFF (the note symbols here)
// become a surrogate pair; a single QChar could not hold them.
QString sym(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

// The infinity sign that displayText must put in place of each infinity code, shared by the table
// cases and the label test.
const QString kInf(QChar(0x221E));

// One table case: `what` is the label printed when the case fails, `model` the text as the model
// stores it, `shown` what displayText must return for it.
struct Mapping
{
    const char *what;
    QString model;
    QString shown;
};

class DisplayText : public ::testing::TestWithParam<Mapping>
{
};

// Each case runs displayText on the model text and compares the whole result, so any surrounding
// text must come through unchanged too.
TEST_P(DisplayText, ShowsTheSymbolsOfTheModelsCodes)
{
    EXPECT_EQ(NS_Widgets::displayText(GetParam().model), GetParam().shown) << GetParam().what;
}

// Builds a string from raw 16-bit code units, so cases can spell out control codes and codes in
// the 0x80–0x9F range one by one.
QString codes(std::initializer_list<char16_t> cs)
{
    QString s;
    for (char16_t c : cs)
        s += QChar(c);
    return s;
}

// Note n is written as the pair 0x80+2n, 0x81+2n: note 9 is 0x92,0x93 and note 14 is 0x9C,0x9D. A
// pair must start on the even code, so 0x83,0x84 stays as it is, and so do notes 0 (0x80) and 15
// (0x9E). Infinity is each euro sign, or 0x10 directly followed by 0x11; the reversed order stays.
INSTANTIATE_TEST_SUITE_P(
    Codes, DisplayText,
    ::testing::Values(
        Mapping{"euro sign of the value tables", QStringLiteral("-") + QChar(0x20AC) + QStringLiteral("dB"),
                QStringLiteral("-") + kInf + QStringLiteral("dB")},
        Mapping{"every euro sign", QString(QChar(0x20AC)) + QStringLiteral(":1 ") + QChar(0x20AC),
                kInf + QStringLiteral(":1 ") + kInf},
        Mapping{"display-font infinity pair", codes({0x10, 0x11}) + QStringLiteral(":1"), kInf + QStringLiteral(":1")},
        Mapping{"lone infinity halves stay", codes({0x11, 0x10, u'x'}), codes({0x11, 0x10, u'x'})},
        Mapping{"note 1 in a note label", QStringLiteral("  ") + codes({0x82, 0x83}) + QStringLiteral("  "),
                QStringLiteral("  ") + sym(0x1D162) + QStringLiteral("3  ")},
        Mapping{"note 9, the quarter", codes({0x92, 0x93}), sym(0x1D15F)},
        Mapping{"note 10, dotted quarter", codes({0x94, 0x95}), sym(0x1D15F) + QStringLiteral(".")},
        Mapping{"note 14, two wholes", codes({0x9C, 0x9D}), sym(0x1D15C)},
        Mapping{"two notes side by side", codes({0x96, 0x97, 0x9A, 0x9B}), sym(0x1D15E) + sym(0x1D15D)},
        Mapping{"no note 0", codes({0x80, 0x81}), codes({0x80, 0x81})},
        Mapping{"no note 15", codes({0x9E, 0x9F}), codes({0x9E, 0x9F})},
        Mapping{"a pair must start on the even code", codes({0x83, 0x84}), codes({0x83, 0x84})},
        Mapping{"a lone note half stays", codes({0x82, u' ', 0x83}), codes({0x82, u' ', 0x83})},
        Mapping{"numbers and units unchanged", QStringLiteral("-12.50dB"), QStringLiteral("-12.50dB")},
        Mapping{"empty", QString(), QString()}));

// Only notes 1 to 14 have a symbol. A triplet adds "3" and a dotted note adds "." after its
// length's symbol; 0, 15 and -1 give an empty string.
TEST(NoteSymbol, EachNoteIsItsLengthAndOnlyNotesOneToFourteenHaveOne)
{
    EXPECT_EQ(NS_Widgets::noteSymbol(3), sym(0x1D161));                          // 1/16
    EXPECT_EQ(NS_Widgets::noteSymbol(4), sym(0x1D160) + QStringLiteral("3"));    // 1/8 triplet
    EXPECT_EQ(NS_Widgets::noteSymbol(5), sym(0x1D161) + QStringLiteral("."));    // dotted 1/16
    EXPECT_EQ(NS_Widgets::noteSymbol(11), sym(0x1D15E));                         // 1/2
    EXPECT_EQ(NS_Widgets::noteSymbol(13), sym(0x1D15D));                         // whole
    EXPECT_TRUE(NS_Widgets::noteSymbol(0).isEmpty());
    EXPECT_TRUE(NS_Widgets::noteSymbol(15).isEmpty());
    EXPECT_TRUE(NS_Widgets::noteSymbol(-1).isEmpty());
    // Fourteen notes collected into a set give 14 entries only if no two notes share a string.
    QSet<QString> all;
    for (int n = NS_Widgets::kFirstNote; n <= NS_Widgets::kLastNote; ++n)
        all.insert(NS_Widgets::noteSymbol(n));
    EXPECT_EQ(all.size(), 14);
}

// A label shows the symbol while the model's text, which number entry reads, keeps its code.
TEST(DisplayText, ALabelShowsInfinityWhileTheModelTextKeepsItsCode)
{
    const QString model = QStringLiteral("-") + QChar(0x20AC) + QStringLiteral("dB");
    QLabel label;
    label.setText(NS_Widgets::displayText(model));
    EXPECT_EQ(label.text(), QStringLiteral("-") + kInf + QStringLiteral("dB"));
    EXPECT_EQ(model.at(1), QChar(0x20AC));
}

// Qt keeps substitutions in lower case.
QStringList lowered(QStringList families)
{
    // The list is taken by value, so lowering each entry leaves the caller's list untouched.
    for (QString &f : families)
        f = f.toLower();
    return families;
}

// The library installs the stand-ins by itself when the application starts; an explicit call
// changes nothing.
TEST(FontStandIns, AreInPlaceWithoutACallAndInstalledOnce)
{
    for (const NS_Widgets::FontStandIn &s : NS_Widgets::fontStandIns())
        EXPECT_EQ(QFont::substitutes(QLatin1String(s.formFamily)), lowered(s.freeFamilies)) << s.formFamily;
    NS_Widgets::initWidgetLibrary();
    NS_Widgets::initWidgetLibrary();
    for (const NS_Widgets::FontStandIn &s : NS_Widgets::fontStandIns())
        EXPECT_EQ(QFont::substitutes(QLatin1String(s.formFamily)), lowered(s.freeFamilies)) << s.formFamily;
}

// The free fonts are installed (scripts/setup.sh), a form's family resolves to its first stand-in,
// and the display fonts can draw infinity and the note symbols.
TEST(FontStandIns, ResolveToInstalledFreeFontsThatDrawTheSymbols)
{
    const QStringList families = QFontDatabase::families();
    for (const NS_Widgets::FontStandIn &s : NS_Widgets::fontStandIns()) {
        for (const QString &family : s.freeFamilies)
            EXPECT_TRUE(families.contains(family)) << family.toStdString() << " is not installed";
        const QFont font(QLatin1String(s.formFamily), 9);
        EXPECT_EQ(QFontInfo(font).family(), s.freeFamilies.first()) << s.formFamily;
        const QFontMetrics metrics(font);
        EXPECT_TRUE(metrics.inFont(QChar(0x221E))) << s.formFamily;
        for (int n = NS_Widgets::kFirstNote; n <= NS_Widgets::kLastNote; ++n) {
            // Only the first code point is checked: the length symbol lies above 0xFFFF, so it is
            // tested with inFontUcs4, and any "3" or "." suffix is left out.
            const QList<uint> ucs4 = NS_Widgets::noteSymbol(n).toUcs4();
            EXPECT_TRUE(metrics.inFontUcs4(ucs4.first())) << s.formFamily << " note " << n;
        }
    }
}

} // namespace
