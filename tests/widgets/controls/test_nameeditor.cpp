// The name editor: the characters it takes, trimming, and how an edit ends.
#include "widgets/controls/cnameeditor.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QValidator>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

// What the console can show: letters, digits, the space and these.
bool acceptedByTheConsole(char16_t c)
{
    // ASCII letters and digits are always accepted.
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
        return true;
    // Punctuation missing from this list, such as '{', '}', '|' and '~', is expected to be
    // refused.
    return QStringView(u" /!$%&*+,-.:;<=>?@^_'`()[]\"#\\").contains(QChar(c));
}

// Each printable ASCII character from 0x20 to 0x7E is validated alone, with the cursor after it.
// It must be Acceptable exactly when the helper says so. The later characters must be Invalid,
// which is stronger than merely not Acceptable.
TEST(NameEditor, TakesExactlyThePrintableCharactersTheConsoleShows)
{
    CNameEditor editor;
    const QValidator *validator = editor.validator();
    ASSERT_NE(validator, nullptr);
    for (char16_t c = 0x20; c < 0x7F; ++c) {
        QString text = QString(QChar(c));
        int position = 1;
        const bool accepted = validator->validate(text, position) == QValidator::Acceptable;
        EXPECT_EQ(accepted, acceptedByTheConsole(c)) << "character 0x" << std::hex << int(c);
    }
    // Beyond ASCII, and white space other than the space: a console name cannot hold them.
    for (const char16_t c : {u'\u00E9', u'\u20AC', u'\u00FC', u'\t', u'\n', u'\u00A0', u'\u2003', u'\u3000'}) {
        QString text = QString(QChar(c));
        int position = 1;
        EXPECT_EQ(validator->validate(text, position), QValidator::Invalid) << "character " << int(c);
    }
    // The mixed string checks that quotes, '#', brackets and a backslash together still validate
    // as a whole.
    QString whole = QStringLiteral("Vox \"Lead\" #2 (L/R) [a\\b]");
    int position = int(whole.size());
    EXPECT_EQ(validator->validate(whole, position), QValidator::Acceptable);
}

struct TypedCase
{
    const char *name;
    // typed holds UTF-8 input, and kept holds the text expected to remain afterwards.
    const char *typed;
    const char *kept;
};

void PrintTo(const TypedCase &c, std::ostream *os) { *os << c.name; }

class NameEditorTyping : public ::testing::TestWithParam<TypedCase>
{
};

// The window is shown and activated so that the editor can take focus and receive keys. Each event
// has key code 0 and carries the character only as its text, so non-ASCII input arrives unchanged.
TEST_P(NameEditorTyping, RefusesWhatTheConsoleCannotShow)
{
    QWidget window;
    auto *editor = new CNameEditor(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    editor->setFocus();
    // One key event per character (QTest's own typing takes ASCII only).
    for (const QChar c : QString::fromUtf8(GetParam().typed)) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &release);
    }
    EXPECT_EQ(editor->text(), QString::fromUtf8(GetParam().kept));
}

// The byte escapes are UTF-8 sequences for characters outside ASCII, so only the ASCII characters
// around them are kept.
INSTANTIATE_TEST_SUITE_P(Typing, NameEditorTyping,
                         ::testing::Values(TypedCase{"Brace", "a{b}", "ab"}, TypedCase{"DoubleQuote", "a\"b", "a\"b"},
                                           TypedCase{"Hash", "#1", "#1"}, TypedCase{"Backslash", "a\\b", "a\\b"},
                                           TypedCase{"BarAndTilde", "x|y~", "xy"},
                                           TypedCase{"NonAscii", "caf\xC3\xA9", "caf"},
                                           TypedCase{"Umlaut", "M\xC3\xBCll", "Mll"},
                                           TypedCase{"NoBreakSpace", "a\xC2\xA0" "b", "ab"},
                                           TypedCase{"EmSpace", "a\xE2\x80\x83" "b", "ab"},
                                           TypedCase{"Punctuation", "1+2,3-4.5", "1+2,3-4.5"}),
                         [](const auto &info) { return std::string(info.param.name); });

// Pasted text holding a character a console name cannot hold is refused whole.
TEST(NameEditor, RefusesPastedTextWithOtherWhiteSpace)
{
    // insert() goes through the validator. "Kick" is taken, but after clear() a text holding a tab
    // or a non-breaking space leaves the editor empty, rather than dropping only the offending
    // character.
    CNameEditor editor;
    editor.insert(QStringLiteral("Kick"));
    EXPECT_EQ(editor.text(), QStringLiteral("Kick"));
    editor.clear();
    editor.insert(QStringLiteral("K\tck"));
    EXPECT_EQ(editor.text(), QString());
    editor.insert(QStringLiteral("K\u00A0ck"));
    EXPECT_EQ(editor.text(), QString());
}

struct TrimCase
{
    const char *name;
    CNameEditor::TrancateMode mode;
    const char *given;
    const char *shown;
};

void PrintTo(const TrimCase &c, std::ostream *os) { *os << c.name; }

class NameEditorTrim : public ::testing::TestWithParam<TrimCase>
{
};

// The mode is set first so that setText applies it.
TEST_P(NameEditorTrim, TrimsGivenTextsByMode)
{
    CNameEditor editor;
    editor.setTrancateMode(GetParam().mode);
    editor.setText(QString::fromUtf8(GetParam().given));
    EXPECT_EQ(editor.text(), QString::fromUtf8(GetParam().shown));
}

// In the leading and trailing modes, text made only of blanks stays unchanged, while the both-ends
// mode empties it and also treats a tab as a blank. An undefined mode value keeps the text as
// given.
INSTANTIATE_TEST_SUITE_P(
    Trim, NameEditorTrim,
    ::testing::Values(TrimCase{"NoneKeepsBlanks", CNameEditor::NoTrancate, "  ab  ", "  ab  "},
                      TrimCase{"LeadingRemoved", CNameEditor::TrancateLeading, "  ab  ", "ab  "},
                      TrimCase{"LeadingOfBlanksOnly", CNameEditor::TrancateLeading, "   ", "   "},
                      TrimCase{"TrailingRemoved", CNameEditor::TrancateTrailing, "  ab  ", "  ab"},
                      TrimCase{"TrailingOfBlanksOnly", CNameEditor::TrancateTrailing, "   ", "   "},
                      TrimCase{"BothEnds", CNameEditor::TrancateBoth, " \tab c  ", "ab c"},
                      TrimCase{"BothOfBlanksOnly", CNameEditor::TrancateBoth, "   ", ""},
                      TrimCase{"UnknownModeKeeps", CNameEditor::TrancateMode(7), " ab ", " ab "}),
    [](const auto &info) { return std::string(info.param.name); });

class NameEditorEdit : public ::testing::Test
{
protected:
    // The window takes StrongFocus so that it can receive focus when an edit ends, and the second
    // line edit gives the focus somewhere else to go. Waiting for activation makes the later focus
    // changes take effect.
    void SetUp() override
    {
        window.resize(200, 60);
        window.setFocusPolicy(Qt::StrongFocus);
        editor = new CNameEditor(&window);
        editor->setGeometry(5, 5, 100, 20);
        other = new QLineEdit(&window);
        other->setGeometry(5, 30, 100, 20);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Editing is expected to start from the focus change, so the wait of up to 2000 ms lets
    // isEditing() become true once focus is delivered.
    void startEditing()
    {
        editor->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isEditing(); }, 2000));
    }

    QWidget window;
    CNameEditor *editor = nullptr;
    QLineEdit *other = nullptr;
};

TEST_F(NameEditorEdit, EscapeAbortsOnceAndGivesTheFocusToTheParent)
{
    QSignalSpy aborted(editor, &CNameEditor::abortEdit);
    QSignalSpy accepted(editor, &CNameEditor::acceptEdit);
    startEditing();
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(aborted.count(), 1);
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_TRUE(window.hasFocus());
    EXPECT_FALSE(editor->isEditing());
}

TEST_F(NameEditorEdit, ReturnAndEnterAcceptOnce)
{
    // Each pass creates new spies and starts editing again, because the previous accept handed the
    // focus to the window.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QSignalSpy aborted(editor, &CNameEditor::abortEdit);
        QSignalSpy accepted(editor, &CNameEditor::acceptEdit);
        startEditing();
        QTest::keyClick(editor, key);
        EXPECT_EQ(accepted.count(), 1);
        EXPECT_EQ(aborted.count(), 0);
        EXPECT_TRUE(window.hasFocus());
    }
}

TEST_F(NameEditorEdit, LeavingTheFieldAccepts)
{
    QSignalSpy accepted(editor, &CNameEditor::acceptEdit);
    startEditing();
    QTest::keyClicks(editor, QStringLiteral("Kick"));
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }, 2000));
    EXPECT_EQ(accepted.count(), 1);
    // The typed text is kept when the edit is accepted by leaving the field.
    EXPECT_EQ(editor->text(), u"Kick"_qs);
}

// The editor is never focused, so no edit is running. Keys sent straight to it then emit neither
// signal.
TEST_F(NameEditorEdit, EscapeWithoutAnEditEmitsNothing)
{
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }, 2000));
    QSignalSpy aborted(editor, &CNameEditor::abortEdit);
    QSignalSpy accepted(editor, &CNameEditor::acceptEdit);
    QTest::keyClick(editor, Qt::Key_Escape);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(aborted.count(), 0);
    EXPECT_EQ(accepted.count(), 0);
}

} // namespace
