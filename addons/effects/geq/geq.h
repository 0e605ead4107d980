// NSGEQEditor::GEQ: the graphic-equaliser window's form — 31 band faders with value fields, the
// response curve, on switch, gain range, flat, link, library, insert patch with the patched
// channel's name and twelve unit buttons — with its logic for one unit at a time.
#pragma once

#include <QtCore/QList>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <array>

class CFader;
class CGEQCurve;
class CLabelDisplay;
class CNameEditor;
class COnOffButton;
class CPopup;
namespace NSPatchCommon { class CSearchablePopup; }
class CSimpleNotifier;
class CValueRangeProxy;
class IMemAPI;
class QFrame;
class QTimer;
class StateDisplayWidget;
class TNameObserver;

namespace NSGEQEditor {

// Registers the window's image collection with the process (idempotent). The form calls it itself.
void registerImages();

// The form builds its tree in the constructor and its band controls in init(); nothing is bound
// until postInitialize with a memory API. Every binding uses the channel code "FE" and follows the
// unit held by the unit proxy (the console's GEQ selection, or a local value in a locked window).
// Unit changes, fader refreshes and insert updates are coalesced by single-shot timers the window
// owns. GUI thread only.
class GEQ : public QWidget
{
    Q_OBJECT

public:
    explicit GEQ(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~GEQ() override;

    static constexpr int kWidth = 701;
    static constexpr int kHeight = 334;
    static constexpr int kBands = 31;
    static constexpr int kUnits = 12;
    static constexpr int kUnitDelayMs = 100;
    static constexpr int kFaderDelayMs = 100;
    static constexpr int kInsertDelayMs = 150;
    // Insert-patch values: 1 … 56 input side, 57 … 92 output side, from 93 the monitor inserts.
    static constexpr int kLastInputInsert = 56;
    static constexpr int kLastOutputInsert = 92;

    virtual IMemAPI *memapi() const { return nullptr; }
    virtual bool isLocked() const { return false; }

    CValueRangeProxy *unitProxy() const { return m_unit; }
    int pendingUnitChanges() const { return m_pendingUnit; }
    int pendingFaderRefreshes() const { return m_pendingFaders; }
    int pendingInsertUpdates() const { return m_pendingInsert; }
    int currentInsertSelection() const { return m_insertSelection; }
    CFader *fader(int band) const { return m_faders.at(std::size_t(band)); }
    CLabelDisplay *valueField(int band) const { return m_fields.at(std::size_t(band)); }

    QFrame *main_frame = nullptr;
    std::array<COnOffButton *, kUnits> module{};
    COnOffButton *geq_on_off_switch = nullptr;
    COnOffButton *b_15 = nullptr;
    COnOffButton *b_12 = nullptr;
    COnOffButton *b_6 = nullptr;
    COnOffButton *b_24 = nullptr;
    COnOffButton *library = nullptr;
    CGEQCurve *the_curve = nullptr;
    StateDisplayWidget *top_left_scale = nullptr;
    StateDisplayWidget *top_right_scale = nullptr;
    COnOffButton *eqflat = nullptr;
    COnOffButton *link_button = nullptr;
    StateDisplayWidget *fader_scale_bgnd = nullptr;
    CPopup *insert = nullptr;
    CNameEditor *insertName = nullptr;

public slots:
    virtual void connectSelectionProxy();
    virtual void postInitialize(int unused);
    virtual void setInsertSelectionByUI(int value);
    virtual void setInsertSelection(int value);
    virtual void setInsertNameSelection(int value);
    virtual void doSetInsertSelection();
    virtual void doEQFlatDialog();
    virtual void selectUnit(int unit);
    virtual void performUnitChange();
    virtual void updateUnitChange(int unused);
    virtual void doUpdateGainFaders();
    virtual void updateGainFaders(int unused);

protected slots:
    virtual void languageChange();

protected:
    void init();

private:
    void buildTree();
    QTimer *singleShot(int ms, void (GEQ::*slot)());

    QList<QWidget *> m_rowWidgets;
    std::array<CFader *, kBands> m_faders{};
    std::array<CLabelDisplay *, kBands> m_fields{};
    int m_insertSelection = -1;
    CSimpleNotifier *m_outPatch = nullptr;
    CSimpleNotifier *m_inPatch = nullptr;
    CSimpleNotifier *m_flat = nullptr;
    CValueRangeProxy *m_unit = nullptr;
    int m_pendingUnit = 1;
    int m_pendingFaders = 0;
    CSimpleNotifier *m_limitType = nullptr;
    QPixmap m_leftScales[2];
    QPixmap m_rightScales[2];
    int m_pendingInsert = 0;
    TNameObserver *m_names = nullptr;
    NSPatchCommon::CSearchablePopup *m_search = nullptr;
    QTimer *m_unitTimer = nullptr;
    QTimer *m_faderTimer = nullptr;
    QTimer *m_insertTimer = nullptr;
};

} // namespace NSGEQEditor
