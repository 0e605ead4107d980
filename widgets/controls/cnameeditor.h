// CNameEditor: the in-place editor of names, limited to the characters the console can show.
#pragma once

#include "widgets/widgets_global.h"

#include <QtWidgets/QLineEdit>

class QValidator;

// A line edit that takes only letters A–Z and a–z, digits, the space, / ! $ % & * + , - . : ;
// < = > ? @ ^ _ ' `, parentheses, square brackets, the double quote, # and the backslash; anything
// else ({ } | ~, TAB and other white space, letters beyond ASCII …) cannot be typed or pasted. setText trims the given text as
// trancateMode says. An edit begins when the field gains the focus and ends with exactly one
// signal: acceptEdit on Return, Enter or focus loss, abortEdit on Escape; after Return, Enter or
// Escape the focus goes back to the parent widget. The owner reads text() on acceptEdit.
// GUI thread only.
class KALO_WIDGETS_EXPORT CNameEditor : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(TrancateMode trancateMode READ trancateMode WRITE setTrancateMode)

public:
    // How setText trims. Any int is a mode (a form may give any number); only 1-3 trim.
    enum TrancateMode : int {
        NoTrancate = 0,       // as given
        TrancateLeading = 1,  // white space before the first other character removed
        TrancateTrailing = 2, // white space after the last other character removed
        TrancateBoth = 3,     // both
    };
    Q_ENUM(TrancateMode)

    // The pattern of the characters accepted (a sequence of them, the whole text); of its white
    // space only the space is taken.
    static const QString &acceptedPattern();

    explicit CNameEditor(QWidget *parent = nullptr, const char *name = nullptr);
    // Removes the validator from the field and deletes it.
    ~CNameEditor() override;

    TrancateMode trancateMode() const { return m_mode; }
    // True between gaining the focus and the end of the edit.
    bool isEditing() const { return m_editing; }

public slots:
    // Ends the edit without taking the text: abortEdit.
    void forceAbort();
    // Ends the edit taking the text: acceptEdit.
    void finishEditing();
    // Trims `text` as the mode says (a text of white space only stays as it is in modes 1 and 2),
    // then shows it.
    void setText(const QString &text);
    // Any other number than 0 … 3 leaves texts untrimmed.
    void setTrancateMode(TrancateMode mode);

signals:
    void abortEdit();
    void acceptEdit();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    Q_DISABLE_COPY(CNameEditor)

    TrancateMode m_mode = NoTrancate;
    bool m_editing = false;
    QValidator *m_validator = nullptr;
};
