// The pairing dialog: makes a pair of two adjacent channels (copying one's settings to the other, or resetting both) or breaks it.
#pragma once

#include "memapi/ieditorextensions.h"

#include <QtCore/QString>
#include <QtWidgets/QDialog>

class QGridLayout;
class QGroupBox;
class QPushButton;

namespace NSSurroundAddOn {

// The form. GUI thread only.
class Pairing : public QDialog
{
    Q_OBJECT
public:
    // What the user chose: none, first to second, second to first, reset both.
    enum Action { kNone = 0, kLeft2Right = 1, kRight2Left = 2, kResetBoth = 3 };

    explicit Pairing(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    int actionKind() const { return m_action; }

public slots:
    virtual void setLeft2Right();
    virtual void setRight2Left();
    virtual void setResetBoth();
    virtual void languageChange();

protected:
    int m_action = kNone;
    QGridLayout *PairingLayout;
    QGroupBox *groupBox1;
    QPushButton *left2right_button;
    QPushButton *right2left_button;
    QPushButton *resetBoth_button;
    QPushButton *cancel_button;
};

// Editor 2 of the surround add-on: configured through its properties, run by EX_execute, which
// deletes the dialog afterwards. GUI thread only.
class PairingIEditorExtensions : public Pairing, public IEditorExtensions
{
    Q_OBJECT
    Q_PROPERTY(int channel READ channel WRITE setChannel)
    Q_PROPERTY(QString pairAddress READ pairAddress WRITE setPairAddress)
    Q_PROPERTY(int chNameTableOffs READ chNameTableOffs WRITE setchNameTableOffs)
public:
    explicit PairingIEditorExtensions(QWidget *parent = nullptr, const char *name = nullptr,
                                      Qt::WindowFlags flags = {});

    HRes ppd_save(QVariant *) override { return E_FAIL; }
    HRes ppd_load(const QVariant *) override { return E_FAIL; }
    HRes EX_postInitialize(IMemAPI *api) override
    {
        m_api = api;
        return S_OK;
    }
    // Asks to break a pair or how to make it, acts, and deletes the dialog later; always 0.
    HRes EX_execute() override;
    HRes EX_module(IGenericEditorPluginInterface **addOn) override;

    int channel() const { return m_channel; }
    QString pairAddress() const { return m_pairAddress; }
    int chNameTableOffs() const { return m_chNameTableOffs; }

public slots:
    void setChannel(int channel) { m_channel = channel; }
    void setPairAddress(const QString &address) { m_pairAddress = address; }
    void setchNameTableOffs(int offset) { m_chNameTableOffs = offset; }

private:
    IMemAPI *m_api = nullptr;
    int m_channel = 0;
    QString m_pairAddress = QString::fromLatin1("FEkInputPair/kPair");
    int m_chNameTableOffs = 0;
};

} // namespace NSSurroundAddOn
