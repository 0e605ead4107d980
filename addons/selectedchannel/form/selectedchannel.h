// NSSelectedChannel::selectedChannel: the selected-channel window's form, one fixed 825 × 570 tree of every channel control, and its send grid.
#pragma once

#include "widgets/controls/c48v.h"
#include "widgets/controls/cdial.h"
#include "widgets/controls/cfader.h"
#include "widgets/controls/clabeldisplay.h"
#include "widgets/controls/cnameeditor.h"
#include "widgets/controls/conoffbutton.h"
#include "widgets/controls/cpopup.h"
#include "widgets/controls/ctextslider.h"
#include "widgets/controls/statedisplaywidget.h"
#include "widgets/graphs/ccompcurve.h"
#include "widgets/graphs/ceqcurve.h"
#include "widgets/graphs/cmeter.h"

#include <QtCore/QList>
#include <QtGui/QPixmap>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <array>

class CSimpleNotifier;
class CValueRangeProxy;
class IMemAPI;
class TMemProxy;

namespace NSPatchCommon {
class CSearchablePopup;
}

namespace NSSelectedChannel {

// Registers the group's image collection with the process (idempotent). The form calls it itself.
void registerImages();

// The form: builds the widget tree in its constructor (object names, classes, parents, geometry,
// images and settings of the window's layout), sets every text and named address in
// languageChange(), makes its own connections and ends with init(), which builds the send grid.
// Nothing is bound until the editor assigns the tree to a memory API. GUI thread only.
class selectedChannel : public QWidget
{
    Q_OBJECT
    // Channel changes applied so far: each burst of channel notifications applies one.
    Q_PROPERTY(int channelChanges READ channelChangeCount)

public:
    explicit selectedChannel(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~selectedChannel() override;

    static constexpr int kWidth = 825;
    static constexpr int kHeight = 570;

    // The window's logic reaches the memory API and the locked state only through these; the
    // editor overrides them.
    virtual IMemAPI *memapi() const { return nullptr; }
    virtual bool isLocked() const { return false; }

    // The channel's kind as a one-bit mask: 1 input channel (0-47), 2 stereo input (48-55),
    // 4 effect return (56-63), 8 mix (64-87), 16 matrix (88-95), 32 stereo master (96-100), else 0.
    static unsigned setMask(unsigned channel);
    // The window's channel (0-99), 0 before postInitialize made the channel notifier.
    int currentChannel() const;
    CValueRangeProxy *channelNotifier() const { return m_channelNotifier; }
    // Bands 5-8 shown: 1 for a mix or stereo master while the console's EQ-upper key is set.
    int upperMode() const;
    // Rebinds one control to `address` at the window's channel and refreshes it.
    void setConnection(TMemProxy &proxy, const QString &address);
    // Closes every open pop-up menu of the window.
    void cancelPopups();
    // Fills a key-in source pop-up for channel `channel`.
    void setSourcePopup(CPopup *popup, unsigned channel, bool pairMode);
    void setMixPairEnabled(const QList<QWidget *> &cells, unsigned char j, bool on);
    void setMixDialEnabled(unsigned short kind);
    // 2 for a surround bus, else the mix type (element 28); 0 without a memory API.
    int getMixBusType(unsigned char mix, unsigned char *surroundMode = nullptr);
    QWidget *channel2pairButton(int n) const;
    int pairButton2Channel(const QObject *o) const;
    int channelChangeCount() const { return m_channelChanges; }

    // The send grid: two group frames, the 24 cell frames and the 12 pair buttons in creation order.
    QWidget *firstSendGroup() const { return m_firstSendGroup; }
    QWidget *secondSendGroup() const { return m_secondSendGroup; }
    const QList<QWidget *> &sendCells() const { return m_sendCells; }
    const QList<QWidget *> &pairButtons() const { return m_pairButtons; }

#define SC_WIDGET(cls, name) cls *name = nullptr;
#include "selectedchannel/form/selectedchannel_widgets.def"
#undef SC_WIDGET

public slots:
    void OnPairCreated(QWidget *button);
    void OnWidgetCreated(QWidget *cell);
    // Gate filter mode: the Q controls are shown for band pass (2) only.
    virtual void filterModeChanged(int mode);
    // Once the memory API is known: the channel notifier and every notifier of the window's logic.
    virtual void postInitialize(int);
    // A channel notification: schedules one channel change for any burst of them.
    void handle_channelChanged(int);
    // Applies the current channel to the whole window (GUI thread, under the API lock).
    void perform_channelChange();
    bool pairModeUpdate();
    void handle_pairModeChange(int v);
    void syncMixPairs();
    void busModeChanged(int);
    void setPan(bool show);
    void setBalance(bool show);
    void resetEQ();
    void eqShelfLowEnabled(int v);
    void eqShelfHighEnabled(int v);
    void syncIOLabel(bool inputSide);
    void syncPrePostPoint(unsigned short kind);
    void syncEQBand(bool outputWithUpper);
    void setEightBand(bool upper);
    void upperModeChanged(int v);
    void upperEQTypeChanged(int type);
    void lowerEQTypeChanged(int type);
    void compModeChanged(int type);
    void handleGateMeterOnOff(int v);
    void handleCompMeterOnOff(int v);
    void haGainEnabledChange(bool enabled);
    void DCAMuteGroupChanged(int mask);
    void syncDCAGroup();
    void MuteGroupChanged(int mask);
    void syncMuteGroup();
    void handle_popupListsCreated(CPopup *popup);
    // Takes the twelve graphic-equaliser outputs (items 137-148) out of a newly built input patch list.
    void trimInputPatchList();

protected slots:
    virtual void languageChange();

protected:
    // The form's own set-up after construction: head-amp backgrounds, the graph frames' states and the send grid.
    virtual void init();

    // The logic's part of init(): connections, searchable pop-ups and pop-up fonts.
    void initLogic();
    void connectDCA(IMemAPI *api);
    void connectMute(IMemAPI *api);
    // Writes a group mask of the buttons to parameter 0 of the kind's DCA or mute element.
    void syncGroup(const std::array<COnOffButton *, 8> &buttons, CSimpleNotifier *notifier, bool dca);
    // The value `address` resolves to at strip channel `channel`; 0 without a memory API.
    int readAt(const QString &address, int channel);

    QFont m_channelLabelFont; // the channel label's font before a long name made it smaller
    CValueRangeProxy *m_channelNotifier = nullptr;
    int m_pendingChanges = 0;
    int m_channelChanges = 0;
    std::array<CSimpleNotifier *, 4> m_eqTypeNotifiers{}; // band 4, band 1, band 5, band 8
    CSimpleNotifier *m_dcaNotifier = nullptr;
    CSimpleNotifier *m_muteNotifier = nullptr;
    // faderDirectPopup, insertOutInPopup, insertOutOutPopup, csOutPatchPopup, csOutPatch2Popup, insertInPopup
    std::array<NSPatchCommon::CSearchablePopup *, 6> m_searchPopups{};
    QList<QWidget *> m_pairButtons;
    QList<QWidget *> m_sendCells;
    std::array<QPixmap, 2> m_headAmpBackgrounds; // enabled, disabled
    QWidget *m_firstSendGroup = nullptr;
    QWidget *m_secondSendGroup = nullptr;

private:
    void buildTree();
    void connectControls();

    QList<QWidget *> m_rowWidgets; // one per layout row, in construction order
};

} // namespace NSSelectedChannel
