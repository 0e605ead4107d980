// CNameEditor: the accepted characters, trimming and the end of an edit.
#include "widgets/controls/cnameeditor.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtGui/QRegularExpressionValidator>

#include <utility>

const QString &CNameEditor::acceptedPattern()
{
    // Qt 3 wrote the double quote, # and the backslash as the octal escapes \0042, \0043 and
    // \0134; QRegularExpression would read those as \004 followed by a digit, so they are \x22,
    // \x23 and \x5C here. "+-." in the class is the range + , - .
    static const QString pattern = QStringLiteral(
        "([A-Z]|[a-z]|[0-9]|[\\s]|[/!$%&*+-.,:;<=>?@^_'`]|[\\(]|[\\)]|[\\[]|[\\]]|[\\x22]|[\\x23]|[\\x5C])*");
    return pattern;
}

namespace {

// The pattern's rule, within the characters a console name holds (U+0020 to U+007E): the
// pattern's white space alone would also take a TAB, a no-break space or other Unicode spaces,
// which the console's names and the name files cannot carry.
class NameValidator final : public QRegularExpressionValidator
{
public:
    using QRegularExpressionValidator::QRegularExpressionValidator;
    State validate(QString &input, int &pos) const override
    {
        for (const QChar c : std::as_const(input))
            if (c.unicode() < 0x20 || c.unicode() > 0x7E)
                return Invalid;
        return QRegularExpressionValidator::validate(input, pos);
    }
};

} // namespace

CNameEditor::CNameEditor(QWidget *parent, const char *name) : QLineEdit(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    const QRegularExpression accepted(acceptedPattern(), QRegularExpression::UseUnicodePropertiesOption);
    m_validator = new NameValidator(accepted, this);
    setValidator(m_validator);
}

CNameEditor::~CNameEditor()
{
    setValidator(nullptr);
    delete m_validator;
}

void CNameEditor::setTrancateMode(TrancateMode mode) { m_mode = mode; }

void CNameEditor::setText(const QString &text)
{
    QString t = text;
    switch (m_mode) {
    case TrancateLeading: {
        static const QRegularExpression nonSpace(QStringLiteral("\\S"), QRegularExpression::UseUnicodePropertiesOption);
        const qsizetype first = t.indexOf(nonSpace);
        if (first > 0)
            t.remove(0, first);
        break;
    }
    case TrancateTrailing: {
        static const QRegularExpression nonSpace(QStringLiteral("\\S"), QRegularExpression::UseUnicodePropertiesOption);
        const qsizetype last = t.lastIndexOf(nonSpace);
        if (last >= 0)
            t.truncate(last + 1);
        break;
    }
    case TrancateBoth:
        t = t.trimmed();
        break;
    default:
        break;
    }
    QLineEdit::setText(t);
}

void CNameEditor::forceAbort()
{
    m_editing = false;
    emit abortEdit();
}

void CNameEditor::finishEditing()
{
    m_editing = false;
    emit acceptEdit();
}

void CNameEditor::focusInEvent(QFocusEvent *event)
{
    m_editing = true;
    QLineEdit::focusInEvent(event);
}

void CNameEditor::focusOutEvent(QFocusEvent *event)
{
    if (m_editing)
        finishEditing();
    QLineEdit::focusOutEvent(event);
}

void CNameEditor::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool escape = key == Qt::Key_Escape;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (m_editing && (escape || enter)) {
        // Ending the edit first: the focus loss that follows finds it ended and adds no signal.
        if (escape)
            forceAbort();
        else
            finishEditing();
        clearFocus();
        if (QWidget *parent = parentWidget())
            parent->setFocus();
    }
    QLineEdit::keyPressEvent(event);
}
