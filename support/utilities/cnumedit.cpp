// NS_Utilities::CNumEdit: the number field, its validator and its answers.
#include "utilities/cnumedit.h"

#include "utilities/numberformat.h"

#include <QtCore/QEvent>
#include <QtGui/QKeyEvent>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtGui/QDoubleValidator>
#include <QtGui/QPalette>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

namespace NS_Utilities {

CNumEdit::CNumEdit(QWidget *control, const char *name)
    : QObject(control)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
}

CNumEdit::~CNumEdit() = default;

QLineEdit *CNumEdit::editBox()
{
    auto *control = qobject_cast<QWidget *>(parent());
    if (!control)
        return nullptr;
    if (auto *field = control->findChild<QLineEdit *>(QLatin1String(kFieldName),
                                                      Qt::FindDirectChildrenOnly))
        return field;

    auto *field = new QLineEdit(control);
    field->setObjectName(QLatin1String(kFieldName));
    field->installEventFilter(this); // losing the focus aborts the input
    connect(field, &QLineEdit::returnPressed, this, &CNumEdit::acceptInput);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, control->palette().color(control->foregroundRole()));
    palette.setColor(QPalette::Base, control->palette().color(control->backgroundRole()));
    field->setPalette(palette);
    field->setFrame(false);
    field->setMaxLength(5);
    field->setGeometry(control->rect());
    field->setFocusPolicy(Qt::ClickFocus);
    field->setAlignment(Qt::AlignCenter);
    auto *validator = new QDoubleValidator(-99999.9, 99999.9, 5, field);
    // The text is read back with QString::toDouble: the field speaks the C locale without
    // group separators ("1,5" is not fifteen).
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    validator->setLocale(locale);
    validator->setNotation(QDoubleValidator::StandardNotation);
    field->setValidator(validator);
    field->hide();
    return field;
}

namespace {

// The number a value text starts with ("50%" is 50, "-12.5 " is -12.5); 0 when it starts with none.
double leadingNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?(?:\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

} // namespace

void CNumEdit::doEdit(const QString &text, const char *format)
{
    QLineEdit *field = editBox();
    if (!field)
        return;
    qsizetype end = 0;
    while (end < text.size() && !text.at(end).isLetter())
        ++end;
    m_refused = false;
    QString part = text.left(end);
    if (!part.contains(QChar(0x20AC)) && format) {
        // The format comes from a form: it is checked, never handed to printf as it stands.
        const DoubleFormat checked(QString::fromUtf8(format));
        if (checked.isValid())
            part = checked.text(leadingNumber(part));
        else
            qWarning("CNumEdit: \"%s\" is not a format of one number; the text is shown as it is", format);
    }
    field->setText(part);
    field->selectAll();
    field->show();
    field->raise();
    field->setFocus();
}

void CNumEdit::acceptInput()
{
    QLineEdit *field = editBox();
    if (!field || m_refused || !field->hasAcceptableInput())
        return;
    const double value = field->text().toDouble();
    field->hide();
    emit numberProposed(value);
}

void CNumEdit::abortInput()
{
    QLineEdit *field = editBox();
    if (!field || !field->isVisible())
        return;
    field->hide();
    if (auto *control = qobject_cast<QWidget *>(parent()))
        control->setFocus();
}

namespace {

// True when the typed `keyText` would leave `field` with text its validator calls Invalid.
// QLineEdit would drop just that character and take the ones after it ("1,5" → "15").
bool makesTextInvalid(const QLineEdit *field, const QString &keyText)
{
    const QValidator *validator = field->validator();
    if (!validator)
        return false;
    QString candidate = field->text();
    qsizetype cursor = field->cursorPosition();
    if (field->hasSelectedText()) {
        cursor = field->selectionStart();
        candidate.remove(cursor, field->selectedText().size());
    }
    const qsizetype room = field->maxLength() - candidate.size();
    if (room <= 0)
        return false; // a full field takes nothing more anyway
    const QString inserted = keyText.left(room);
    candidate.insert(cursor, inserted);
    int position = int(cursor + inserted.size());
    return validator->validate(candidate, position) == QValidator::Invalid;
}

} // namespace

bool CNumEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->objectName() != QLatin1String(kFieldName))
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut) {
        abortInput();
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) {
            m_refused = false;
        } else if (!key->text().isEmpty() && key->text().at(0).isPrint()
                   && !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
            if (!m_refused)
                m_refused = makesTextInvalid(static_cast<QLineEdit *>(watched), key->text());
            if (m_refused)
                return true; // the text stays as it was
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace NS_Utilities
