// CSelectButton: the channel-select button of a strip; blinks while the other half of its stereo pair is selected.
#pragma once

#include "widgets/controls/conoffbutton.h"
#include "widgets/widgets_global.h"

#include <cstdint>

// One global parameter (named with the key-select channel code, for example
// "F6kBackupKeySelect/kKeySelectSelCh") holds the number of the selected strip. At connection the
// button takes its select value = strip channel + channel offset + selBaseOffset (16 bits) and
// then watches channel 0 of that parameter. It is on while the parameter equals its select value,
// writes the select value when clicked, and cannot be deselected by a click. While its strip is
// paired (the pair flag of inputs, mixes, matrices and stereo channels over the combined strip
// space) and the other half of the pair is selected, it blinks with the memory API's blink timer.
//
// GUI thread only, except process (see TBoundControl).
class KALO_WIDGETS_EXPORT CSelectButton : public COnOffButton
{
    Q_OBJECT
    Q_PROPERTY(uint selBaseOffset READ selBaseOffset WRITE setselBaseOffset)

public:
    // The pair flags over the combined strip space.
    static const char *const kPairAddress;
    static constexpr std::uint16_t kNoSelectValue = 32767;

    explicit CSelectButton(QWidget *parent = nullptr, const char *name = nullptr);
    ~CSelectButton() override;

    uint selBaseOffset() const { return m_baseOffset; }
    std::uint16_t selectValue() const { return m_selectValue; }
    bool isPairMode() const { return m_pairMode; }
    bool isBlinking() const { return m_blinking; }

    // Ready and a memory API set: takes the select value, moves the address to channel 0,
    // registers, makes the pair notifier (once per connection) and refreshes silently.
    void connectMemAPI() override;
    // Deletes the pair notifier, then unregisters.
    void disconnectMemAPI() override;

public slots:
    void process(const quint8 *data, int kind, quint32 flags) override;
    // kOn writes the select value (not while silent); a click on the selected strip leaves it on
    // and writes nothing.
    void handleStateChanged(int state) override;
    void pairModeChanged(int value);
    // Blinks exactly while pair mode is on and the selected strip is the other half of the pair
    // (differs from the select value in the lowest bit only).
    void checkBlinkState();
    void doBlink();
    void stopBlinking();
    // Keeps the low 16 bits.
    void setselBaseOffset(uint offset) { m_baseOffset = std::uint16_t(offset); }

protected:
    bool blinkingMode() const override { return m_blinking; }

private:
    int selectedValue() const;

    std::uint16_t m_selectValue = kNoSelectValue;
    std::uint16_t m_baseOffset = 0;
    bool m_blinking = false;
    bool m_pairMode = false;
    CSimpleNotifier *m_pairNotifier = nullptr;
};
