// The three forms of the reverb editors (hall, room, plate): one instrument of decay graph, time
// zoom, mix fader, output meters and a sliding panel of ten parameter sliders, built from one
// table of differences. The forms' image collection is registered by registerReverbImages().
#pragma once

#include "effects/processor/processorframework.h"

#include <array>

class CAnimMenu;
class CFader;
class COnOffButton;
class CPixmapMeter;
class CPixmapSwitcher;
class CPullDownMenu;
class CReverbGraph;
class CTextSlider;
class QFrame;

namespace NSAddOnReverb {

void registerReverbImages();

// What distinguishes one form from the others.
struct ReverbStyle
{
    const char *prefix;      // of the object names: "largeHall", "warmRoom", "plate1"
    const char *caption;     // "ORB-Z Hall" …
    const char *picture;     // the word in the pictures' names: "Hall", "Room", "Plate"
    const char *autoZoom;    // "kalo_revb_az_hall.png" …
    const char *panelButton; // "kalo_revb_ReverbDial4.png" …
    const char *meter;       // the meters' names: "OrbZHallMeter" (+ "_L", "_R")
    const char *zoomIn;      // the zoom-in button's name after the prefix (the room's is "DecZomTgl")
    QSize size;              // designed size
    bool zoomInSwapped;      // imagesSwapped of the zoom-in button
    int graphType;           // CReverbGraph::revType; 0 is the graph's own default and is not set
    int initialZoom;         // zoom step 0 … 8 of a new window
};

// The form shared by the three reverb forms; GUI thread only.
class ReverbForm : public NSAddOnEffect::ProcessorForm
{
    Q_OBJECT
public:
    static constexpr int kParameters = 10;

    // Binds the room-size notifier and opens the parameter panel; nothing without a memory API.
    void postInitialize(IMemAPI *api) override;

    // 1 while the sliding panel is open, else 0.
    virtual int menuStatus() const;

    const ReverbStyle &style() const { return m_style; }

    QWidget *page = nullptr;
    QFrame *background = nullptr;
    CPixmapSwitcher *graphSwitcher = nullptr;
    CReverbGraph *graph = nullptr;
    QFrame *zoomGroup = nullptr;
    CPullDownMenu *zoomMenu = nullptr;
    COnOffButton *autoZoomButton = nullptr;
    COnOffButton *zoomInButton = nullptr;
    COnOffButton *zoomOutButton = nullptr;
    CAnimMenu *animMenu = nullptr;
    CPixmapSwitcher *openCloseLabel = nullptr;
    CFader *mixFader = nullptr;
    COnOffButton *panelButton = nullptr;
    std::array<CPixmapMeter *, 2> meters{}; // left, right
    QFrame *parameterPanel = nullptr;
    std::array<CTextSlider *, kParameters> sliders{}; // parameter 1 … 10

public slots:
    virtual void init();
    // The reverb-time text follows the room size.
    virtual void RSizeChanged(int value);
    // Opens (non-zero) or closes (0) the sliding panel at once, without a slide.
    virtual void setMenuStatus(int open);
    // The panel header shows frame 1 while the panel is not closed.
    virtual void menuStateChanged();

protected slots:
    virtual void languageChange();

protected:
    ReverbForm(const ReverbStyle &style, QWidget *parent, const char *name, Qt::WindowFlags flags);

private:
    void build();
    void connectControls();
    // The graph paints over the grid frame that its switcher shows.
    void showGrid();

    const ReverbStyle &m_style;
};

class reverbEffect : public ReverbForm
{
    Q_OBJECT
public:
    explicit reverbEffect(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
};

class reverbRoomEffect : public ReverbForm
{
    Q_OBJECT
public:
    explicit reverbRoomEffect(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
};

class reverbPlateEffect : public ReverbForm
{
    Q_OBJECT
public:
    explicit reverbPlateEffect(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
};

} // namespace NSAddOnReverb
