// The about box: the application icon, the version line, the rights notice and an OK button.
#pragma once

#include "shell/igenericeditorplugininterface.h"

#include <QtWidgets/QDialog>

class IClientServices;
class QGridLayout;
class QLabel;
class QPushButton;

namespace NSAbout {

// Makes the about box's image collection reachable by image name (once per process).
void registerImages();

// The form. Texts are set in languageChange(); "%1" and "%2" are filled in by the add-on.
class About : public QDialog
{
    Q_OBJECT

public:
    explicit About(QWidget *parent = nullptr, const char *name = nullptr, bool modal = false,
                   Qt::WindowFlags flags = {});

    QPushButton *OKButton;
    QLabel *about_editor_icon;
    QLabel *notice;
    QLabel *VersionTextLabel;
    QGridLayout *AboutLayout;

protected:
    virtual void languageChange();
};

// The box as the shell's editor: shown modally by EX_execute, discarded when it closes.
class AboutIEditorExtensions final : public About, public IEditorExtensions
{
    Q_OBJECT

public:
    AboutIEditorExtensions(QWidget *parent, Qt::WindowFlags flags);

    HRes ppd_save(QVariant *) override { return S_OK; }
    HRes ppd_load(const QVariant *) override { return S_OK; }
    HRes EX_postInitialize(IMemAPI *api) override;
    HRes EX_execute() override;
    HRes EX_module(IGenericEditorPluginInterface **addOn) override;

    // The build stamp that Shift adds to the notice: this build's revision.
    static QString buildStamp();

public slots:
    void performSyncAgain() {}

private:
    IClientServices *m_services = nullptr; // not owned, not used
};

} // namespace NSAbout
