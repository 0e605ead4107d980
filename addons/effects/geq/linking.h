// NSGEQEditor::Linking: the dialog that links or unlinks the pair of neighbouring graphic equalisers
// that holds one unit, and LinkingIEditorExtensions, the editor that runs it.
#pragma once

#include "memapi/ieditorextensions.h"

#include <QtCore/QString>
#include <QtWidgets/QDialog>

class QGridLayout;
class QGroupBox;
class QPushButton;

namespace NSGEQEditor {

// The form: three ways to make the link and Cancel. A choice sets the action kind and accepts the
// dialog. GUI thread only.
class Linking : public QDialog
{
    Q_OBJECT
public:
    enum Action { kNone = 0, kLeft2Right = 1, kRight2Left = 2, kResetBoth = 3 };

    explicit Linking(QWidget *parent = nullptr, const char *name = nullptr, bool modal = false,
                     Qt::WindowFlags flags = {});
    int actionKind() const { return m_action; }

    QGroupBox *groupBox1 = nullptr;
    QPushButton *cancel_button = nullptr;
    QPushButton *resetBoth_button = nullptr;
    QPushButton *right2left_button = nullptr;
    QPushButton *left2right_button = nullptr;

public slots:
    virtual void setLeft2Right();
    virtual void setRight2Left();
    virtual void setResetBoth();

protected slots:
    virtual void languageChange();

protected:
    void init();

    int m_action = kNone;
    QGridLayout *LinkingLayout = nullptr;
};

// Editor 15 of the graphic-equaliser add-on. The caller sets the unit through the property
// "channel" and calls EX_execute, which asks, acts and deletes the dialog later. Nothing is kept
// with the document. GUI thread only.
class LinkingIEditorExtensions : public Linking, public IEditorExtensions
{
    Q_OBJECT
    Q_PROPERTY(int channel READ channel WRITE setChannel)
    Q_PROPERTY(QString address READ address WRITE setAddress)
public:
    explicit LinkingIEditorExtensions(QWidget *parent = nullptr, const char *name = nullptr,
                                      Qt::WindowFlags flags = {});

    int channel() const { return m_channel; }
    void setChannel(int channel) { m_channel = channel; }
    QString address() const { return m_address; }
    void setAddress(const QString &address) { m_address = address; }

    HRes ppd_save(QVariant *) override { return E_FAIL; }
    HRes ppd_load(const QVariant *) override { return E_FAIL; }
    HRes EX_postInitialize(IMemAPI *api) override
    {
        m_api = api;
        return S_OK;
    }
    // Unlinked pair: runs the dialog and makes the link the user chose (the undo lists are emptied
    // first). Linked pair: asks "Break Link?" and unlinks on Yes. A unit outside the equalisers,
    // no memory API or a call off the GUI thread shows nothing. Always 0.
    HRes EX_execute() override;
    HRes EX_module(IGenericEditorPluginInterface **addOn) override;

private:
    IMemAPI *m_api = nullptr;
    int m_channel = 0;
    QString m_address = QStringLiteral("FEkGEQ/kGEQLink");
};

} // namespace NSGEQEditor
