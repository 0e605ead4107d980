// NSRecallSafe::RecallSafe: the recall-safe window, its form and the logic that binds it to the console.
#pragma once

#include <QtGui/QColor>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class CGrid;
class COnOffButton;
class IMemAPI;
class QFrame;
class QLabel;

namespace NSRecallSafe {

// Registers the window's image collection with the process (idempotent). The form calls it itself.
void registerImages();

// The window builds its whole tree in the constructor; the rows that need the console's channel
// names (the input labels) and every binding wait for postInitialize with a memory API, which
// memapi() answers. Head-amp buttons of input rows 0-63 follow the input patch and are worked out
// only over the console memory API (reached by interface query); with any other API they stay
// hidden. GUI thread only.
class RecallSafe : public QWidget
{
    Q_OBJECT

public:
    explicit RecallSafe(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~RecallSafe() override;

    static constexpr int kInputRows = 184;
    static constexpr int kInputChannels = 64;
    static constexpr int kOutputRows = 36;

    static const QColor s_colInputCh, s_colInputChSel, s_colHa, s_colHaSel, s_colOutputCh, s_colOutputChSel,
        s_colNameEdit, s_colOutputNameEdit, s_colNameEditBG, s_colBGNormal, s_colBGSel;
    static const QSize s_szButton;

    static int getButtonPos(int row) { return 15 * row + 2 * (row / 4) + 1; }
    static QString getInputChannelNumberString(int row, const QString &channelLabel = {});
    static QString getOutputChannelNumberString(int row);
    static QString getOutputNamedAddressForIndex(int row);
    static QString getOutputShortnameNamedAddressForIndex(int row);

    QString getChannelLabel(bool input, signed char row, bool verticalPair) const;
    bool getVerticalPairMode() const;
    void set_all_onoff(const std::vector<COnOffButton *> &buttons, bool on);

    const std::vector<QLabel *> &inputLabels() const { return m_inputLabels; }
    const std::vector<QLabel *> &outputLabels() const { return m_outputLabels; }
    int inputCursorRow() const { return m_inputRow; }
    int outputCursorRow() const { return m_outputRow; }

    // The form's widgets that the logic uses.
    QFrame *background = nullptr, *input_frame = nullptr, *input_frame_2 = nullptr, *input_labels_frame = nullptr,
           *output_frame = nullptr, *output_frame_2 = nullptr, *output_labels_frame = nullptr;
    CGrid *input_safe_cGrid = nullptr, *output_safe_cGrid = nullptr;

public slots:
    virtual IMemAPI *memapi() const { return nullptr; }
    virtual void postInitialize(int ch);
    virtual void inputCursorMoved(int x, int y);
    virtual void outputCursorMoved(int x, int y);
    virtual void slotInputPatchChange();
    virtual void slotPairModeChange();
    virtual void updateInputGrid(int);
    virtual void updateOutputGrid(int);
    virtual void languageChange();

private:
    void buildForm();
    void init();
    void setupInputLabels();
    void updateButtonAvailability(IMemAPI *api);
    void updateSingleButtonAvailability(COnOffButton *button, short row);
    COnOffButton *generatedButton(QWidget *parent, const QString &name, int x, int y);
    void connectSetClear(const char *set, const char *clear, std::function<void(bool)> action);
    void moveHighlight(std::vector<QLabel *> &labels, int &remembered, int y, bool input);

    int m_outputRow = -1;
    std::vector<QLabel *> m_inputLabels;
    int m_inputRow = -1;
    std::vector<QLabel *> m_outputLabels;
    QPixmap m_buttonImage;
    std::vector<COnOffButton *> m_otherSafe, m_chHaSafe, m_stfxHaSafe, m_portHaSafe, m_inputChSafe, m_outputChSafe;
    IMemAPI *m_availabilityApi = nullptr;
    bool m_notifiersMade = false;
};

} // namespace NSRecallSafe
