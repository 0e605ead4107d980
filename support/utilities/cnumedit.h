// NS_Utilities::CNumEdit: a temporary number field laid over a control so that the user can type a value.
#pragma once

#include "utilities/utilities_global.h"

#include <QtCore/QObject>

class QLineEdit;
class QWidget;

namespace NS_Utilities {

// Child of the control it edits. The field accepts numbers from −99999.9 to 99999.9 with up to
// 5 decimals and at most 5 characters, written with "." as decimal point. Return proposes the
// number (numberProposed) and hides the field; losing the focus hides it and gives the focus
// back to the control. GUI thread only.
//
// A typed character that would make the text invalid (a "," or an exponent) refuses the entry:
// the text stays as it was, the characters typed after it are refused too and Return proposes
// nothing, so "1,5" never becomes 15. Backspace or Delete ends the refusal; so does the next
// doEdit.
class KALO_UTILITIES_EXPORT CNumEdit : public QObject
{
    Q_OBJECT

public:
    CNumEdit(QWidget *control, const char *name);
    ~CNumEdit() override;

    // Object name of the number field among the control's children.
    static constexpr char kFieldName[] = "kalo_numedit_field";

    // The number field, created on first use over the control's whole area; null when the
    // parent is not a widget.
    QLineEdit *editBox();
    // Shows the field with the number part of `text` (up to its first letter), written with
    // the printf `format` (one conversion of a double, such as "%.1f"); a part that holds the
    // euro sign (U+20AC, the display's infinity) is shown as it is.
    void doEdit(const QString &text, const char *format);

signals:
    void numberProposed(double value);

public slots:
    void abortInput();
    void acceptInput();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Q_DISABLE_COPY(CNumEdit)

    // True from a refused character until Backspace, Delete or the next doEdit.
    bool m_refused = false;
};

} // namespace NS_Utilities
