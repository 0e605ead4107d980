// NSMixer::MixerIEditorExtensions and MixerAddOn: the "MIX" window of 24 mix-bus strips and its add-on.
#pragma once

#include "strips/layer/stripform.h"
#include "strips/mixer/mixerchannelstrip.h"
#include "widgets/controls/tcacheserver.h"

namespace NSMixer {

// Strip k is mix bus k. Its "Vari/Fix" labels show each bus's type, or the surround channel a bus
// of the surround bus group carries; they are refreshed once, 50 ms after the first of a burst of
// changes to the surround mode, bus group, bus types or surround assignments. GUI thread, except
// ppd_load.
class MixerIEditorExtensions : public NSStrips::TStripWindow<MixerChannelStrip>, public TCacheServer
{
    Q_OBJECT
    Q_PROPERTY(int labelRefreshes READ labelRefreshes)
    Q_PROPERTY(int pendingRefresh READ pendingRefresh)

public:
    MixerIEditorExtensions(IGenericEditorPluginInterface *owner, int count, const QString &caption, int first);
    ~MixerIEditorExtensions() override;

    // 0 variable, 1 fixed, 2 a bus of the surround group; `mode` receives the surround mode.
    int getMixBusType(unsigned char bus, unsigned char *mode) const;
    void setSurroundText(MixerChannelStrip *strip, unsigned char mode, unsigned char channel);
    // How many label refreshes ran.
    int labelRefreshes() const { return m_refreshes; }
    // Notifications waiting for the next refresh.
    int pendingRefresh() const { return m_pending; }

public slots:
    void surrModeChanged(int);
    void handle_surrModeChanged();

protected:
    void bindWindow(IMemAPI &api) override;

private:
    int read(const char *symbol, int channel) const;

    int m_pending = 0;
    int m_refreshes = 0;
};

class MixerAddOn final : public NSStrips::CStripAddOn
{
public:
    MixerAddOn();
    static const QUuid guid;
    QWidget *GP_create(int n, HRes *status) override;
    IEditorExtensions *GP_extension(QWidget *widget, HRes *status) override;
};

} // namespace NSMixer
