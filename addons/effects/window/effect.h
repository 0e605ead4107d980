// NSEffectEditor::EFFECT: the effect editor window's form — unit buttons, type, patches, meters, the
// parameter grid and the extra control groups — with its logic for one effect unit at a time.
#pragma once

#include "effects/window/effecttriggers.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <array>

class CDial;
class CMeter;
class CNameEditor;
class COnOffButton;
class CPopup;
class CValueRangeProxy;
class IMemAPI;
class IMemAPIxtnd;
class QFrame;
class QLabel;
class QProgressBar;
class QTimer;
class TNameObserver;

namespace NSEffectEditor {

// Registers the window's image collection with the process (idempotent). The form calls it itself.
void registerImages();

// The form builds its whole tree in the constructor (names, classes, parents, geometry, images,
// settings), sets texts and named addresses in languageChange() and builds the parameter grid in
// init(). Nothing is bound until postInitialize with a console memory API: the window then holds
// its unit in a selection notifier on the console's selected effect unit and refreshes, 100 ms
// after the first of a burst of unit or type changes, every label, dial binding and group for the
// unit's effect type. GUI thread only.
class EFFECT : public QWidget
{
    Q_OBJECT

public:
    explicit EFFECT(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~EFFECT() override;

    static constexpr int kWidth = 861;
    static constexpr int kHeight = 420;
    static constexpr int kGridSize = 32;
    static constexpr int kDisplayPositions = 92;
    static constexpr int kRefreshDelayMs = 100;
    static constexpr int kFreezeSteps = 262143;

    // The editor supplies the memory API and the locked state; the form's own answer null and false.
    virtual IMemAPI *memapi() const { return nullptr; }
    virtual bool isLocked() const { return false; }

    // Widget names of display position p: group, name label and value label ("void" when none).
    static void getEffectParamString(int position, QString &group, QString &name, QString &value);

    CValueRangeProxy *selectionNotifier() const { return m_selection; }
    int refreshCounter() const { return m_refreshCounter; }
    const TapTempo &tapTempo() const { return m_tap; }
    // The four channel-name observers: input L, input R, output L, output R (null before set-up).
    TNameObserver *nameObserver(int i) const { return m_names.at(std::size_t(i)); }

    QFrame *effect_main = nullptr;
    std::array<COnOffButton *, 8> effect_no{};
    COnOffButton *library_button = nullptr;
    COnOffButton *bypass = nullptr;
    COnOffButton *cOnOffButton30 = nullptr;
    CDial *dial_group_balance = nullptr;
    QLabel *parm_disp_balance = nullptr;
    CPopup *effect_type = nullptr;
    QLabel *effect_name_display = nullptr;
    QLabel *effect_ioType = nullptr;
    QFrame *input_Meter = nullptr;
    CPopup *leftInputChMenu = nullptr;
    CPopup *rightInputChMenu = nullptr;
    CMeter *inputLMeter = nullptr;
    CMeter *inputRMeter = nullptr;
    CNameEditor *inputLName = nullptr;
    CNameEditor *inputRName = nullptr;
    QFrame *output_Meter = nullptr;
    CPopup *leftOutputChMenu = nullptr;
    CPopup *rightOutputChMenu = nullptr;
    CMeter *outputLMeter = nullptr;
    CMeter *outputRMeter = nullptr;
    CNameEditor *outputLName = nullptr;
    CNameEditor *outputRName = nullptr;
    QFrame *dial_group_GR = nullptr;
    QFrame *dial_group_tempo = nullptr;
    COnOffButton *tap_tempo = nullptr;
    COnOffButton *midi_clk = nullptr;
    CDial *tempo_dial = nullptr;
    QLabel *parm_disp_tempo = nullptr;
    QFrame *dial_group_plyRec = nullptr;
    QProgressBar *FrzprogressBar = nullptr;
    COnOffButton *recButton = nullptr;
    COnOffButton *playButton = nullptr;
    QFrame *dial_group_solo = nullptr;
    QFrame *dial_group_EQ733 = nullptr;
    COnOffButton *flat_btn = nullptr;
    COnOffButton *clean_btn = nullptr;
    COnOffButton *drive_btn = nullptr;

public slots:
    virtual void connectSelectionProxy();
    virtual void postInitialize(int unused);
    virtual void stripNumber(int index, CPopup *popup);
    virtual void setupNameEdit();
    virtual void handle_in1Change(int value);
    virtual void handle_in2Change(int value);
    virtual void handle_in3Change(int value);
    virtual void handle_in4Change(int value);
    virtual void performUnitChange();
    virtual void handle_popupTypeChange(int type);
    virtual void handle_typeChange(int value);
    virtual void updateUnitChange(int unused);
    virtual void tapTime();
    virtual void handle_FrzPrgBarChanged(int value);
    virtual void FreezeRecEvent();
    virtual void FreezePlayPressEvent();
    virtual void FreezePlayReleaseEvent();
    virtual void setInLabelColor(int value, CPopup *popup);
    virtual void setOutLabelColor(int value, CPopup *popup);
    virtual void handle_EQ733doFlat();
    virtual void handle_pair_mode_change(int value);

signals:
    void elapsedBPM(int bpm);

protected slots:
    virtual void languageChange();

protected:
    void init();

private:
    void buildTree();
    void connectControls();
    // The console memory API, or null (see consoleInterface).
    IMemAPIxtnd *console() const;
    // The unit's effect type: list position and type number.
    int listPosition(int unit) const;
    int typeNumber(int listPosition) const;
    void sendTrigger(const char *command, int state);
    void followPatch(int index, int value, bool output);

    QList<QWidget *> m_rowWidgets;
    int m_refreshCounter = 1;
    QTimer *m_refreshTimer = nullptr;
    CValueRangeProxy *m_selection = nullptr;
    std::array<TNameObserver *, 4> m_names{};
    bool m_patchNotifiers = false;
    TapTempo m_tap;
};

} // namespace NSEffectEditor
