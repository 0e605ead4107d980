// The Reeltone tape deck's form: two deck pictures that follow their tape types, the VU and level
// meters of the leading deck, the record layout, the VU-adjust view and the tape movie.
#pragma once

#include "effects/processor/processorframework.h"

class CDial;
class CLabelDisplay;
class CMovieWidget;
class COnOffButton;
class CPixmapMeter;
class CPixmapSwitcher;
class CPullDownMenu;
class QFrame;

namespace NSAddOnReeltone {

// Registers the form's image collection.
void registerReeltoneImages();

// The VU image table: 0–3 upper VU meter and 4–7 lower VU meter by tape type, 8/9 the left deck
// without and with record, 10/11 the right deck without and with record.
extern const char *const kVUImages[12];

// The form. GUI thread only; the memory API reaches the controls through their own marshalling.
class Reeltone : public NSAddOnEffect::ProcessorForm
{
    Q_OBJECT
public:
    // The tape types, the items of both tape-type menus.
    enum TapeType : int { Swiss70 = 0, Swiss78 = 1, Swiss85 = 2, America70 = 3 };

    explicit Reeltone(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});

    // True while the speed switch is on.
    virtual bool playbackSpeed();
    // Runs at the end of construction: unit 0, both decks Swiss 78, switches and record off.
    virtual void init();

    int leftTapeType() const { return m_leftTapeType; }
    int rightTapeType() const { return m_rightTapeType; }
    bool vuAdjustMode() const { return m_vuAdjustMode != 0; }
    bool recording() const { return m_record != 0; }

    QFrame *container = nullptr;
    CPixmapSwitcher *leftPixmapSwitcher = nullptr, *rightPixmapSwitcher = nullptr;
    CPullDownMenu *leftPullDownMenu = nullptr, *rightPullDownMenu = nullptr;
    CDial *farLeftDial = nullptr, *leftTopDial = nullptr, *bottomLeftDial = nullptr, *farRightDial = nullptr,
          *rightTopDial = nullptr, *lowDial = nullptr, *vuAdjustDial = nullptr;
    CPixmapMeter *VuMeter1 = nullptr, *VuMeter2 = nullptr, *LevelMeter1 = nullptr, *LevelMeter2 = nullptr;
    CLabelDisplay *lHighDisplay = nullptr, *lHighDisplay_2_2 = nullptr, *lHighDisplay_2 = nullptr,
                  *lHighDisplay_2_2_2_2_2 = nullptr, *lHighDisplay_2_2_2_2_2_2 = nullptr,
                  *lHighDisplay_2_2_2_2 = nullptr, *lHighDisplay_2_2_2 = nullptr;
    CMovieWidget *tapeMovie = nullptr;
    COnOffButton *recordToggleControl = nullptr, *speedToggleControl = nullptr, *oldNewToggleControl = nullptr,
                 *MakeUpToggle = nullptr, *vuAdjustToggle = nullptr;

public slots:
    // Shows tape type t on both decks; true.
    virtual bool setCurrentImage(int t);
    // The tape-type menus' slots: the deck's pictures, the VU controls and the deck's label colours.
    virtual void setLeftImage(int t);
    virtual void setRightImage(int t);
    // The record state: label colours, level meter points, VU controls and the deck layout.
    virtual void handleRecord(bool on);
    // Switches between the VU-adjust knob and the lower meter pair.
    virtual void doVUChange();
    // Meters, make-up switch and VU-adjust knob follow the leading deck (the right one while
    // recording); the VU-adjust view shows the knob and its label instead of the lower meters.
    virtual void updateVUControls();
    // Red for Swiss 70 and 78, white for the other types.
    virtual void setLeftFontColor(int t);
    virtual void setRightFontColor(int t);
    // Mode 1 points the level meters at the record meter points; without a memory API nothing.
    virtual void meterModeChange(int mode);
    virtual void setPlaybackSpeed(bool on);
    void postInitialize(IMemAPI *api) override;
    virtual void languageChange();

signals:
    void updateLeftView(int t);
    void updateRightView(int t);

private:
    // Points `meter` at `address` and binds it again to the channel it was bound to.
    void pointMeter(CPixmapMeter *meter, const char *address);

    int m_rightTapeType = Swiss78;
    int m_leftTapeType = Swiss78;
    int m_vuAdjustMode = 0;
    int m_record = 0;
};

} // namespace NSAddOnReeltone
