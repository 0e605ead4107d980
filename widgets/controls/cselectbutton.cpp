// CSelectButton: select value, pair notifier, selection and blinking.
#include "widgets/controls/cselectbutton.h"

#include "memapi/csimplenotifier.h"
#include "memapi/memapitask.h"
#include "memapi/tparaminfo.h"
#include "utilities/utilities.h"

#include <QtCore/QDataStream>

const char *const CSelectButton::kPairAddress =
    "FEkInputPair/kPair;18FEkMixPair/kPair;08FEkMatrixPair/kPair;04FEkStereoPair/kPair";

CSelectButton::CSelectButton(QWidget *parent, const char *name) : COnOffButton(parent, name) {}

CSelectButton::~CSelectButton()
{
    // Unbinds before the notifier is deleted; deleting a null notifier, as happens when the button
    // never connected, does nothing.
    unbindControl();
    delete m_pairNotifier;
}

void CSelectButton::connectMemAPI()
{
    if (!memAPIReady() || !m_memAPI)
        return;
    // The refresh at the end runs inside this helper's scope, and handleStateChanged writes the
    // select value only while m_silent is 0.
    TMemSilentHelper silent(m_silent, 0);
    if (isConnected()) {
        // Computed before channel is reset below, so it keeps the strip's own channel and is cut
        // to 16 bits: channel 3, offset 0 and base offset 16 give 19.
        m_selectValue = std::uint16_t(channel + offset + m_baseOffset);
        // One global parameter: every strip watches channel 0.
        channel = 0;
        // Observers registered under the strip's channel are dropped and only channel 0 of the
        // parameter is watched.
        unregisterObserverKeys();
        registerObserverKey(IMemAPI::observerKey(element, param, 0));
        // The notifier survives reconnection and is deleted only in disconnectMemAPI or the
        // destructor; its current value is read at once so pair mode is known before the first
        // refresh.
        if (!m_pairNotifier)
            m_pairNotifier = CSimpleNotifier::Create(*m_memAPI, this, QString::fromLatin1(kPairAddress),
                                                     m_selectValue, SLOT(pairModeChanged(int)));
        pairModeChanged(m_pairNotifier->getValue());
    }
    process(nullptr, kRefresh, 0);
}

void CSelectButton::disconnectMemAPI()
{
    // The notifier is deleted before the base class unregisters, and the pointer is cleared so the
    // next connectMemAPI makes a new one.
    delete m_pairNotifier;
    m_pairNotifier = nullptr;
    TBoundControl::disconnectMemAPI();
}

int CSelectButton::selectedValue() const { return m_memAPI->MAPI_getIndParam(element, param, 0, false); }

void CSelectButton::process(const quint8 *data, int kind, quint32)
{
    if (!isBound())
        return;
    // Off the main thread the event is posted back to this button and handled later by a second
    // call to process.
    if (!NS_Utilities::mainThreadRunning()) {
        MAPI_postObserverEvent(m_memAPI, this);
        return;
    }
    // The selection is one parameter of channel 0 whatever strip the button shows; the copy record
    // names the button's own address.
    TParamInfo at = TParamInfoWriter(*this, selectedValue(), nullptr);
    if (kind == kDefault)
        at.channel = 0;
    const int value = NS_Widgets::parameterAction(*m_memAPI, kind, at, data);
    // Copy kinds and every kind above them end here without touching the check state or the
    // blinking.
    if (kind >= kCopy)
        return;
    checkBlinkState();
    TMemSilentHelper silent(m_silent, kind);
    // With select value 19, the button goes on when the parameter reads 19 and off for any other
    // value.
    const bool on = value == m_selectValue;
    if (on != isChecked())
        setChecked(on);
}

void CSelectButton::handleStateChanged(int state)
{
    if (!NS_Utilities::mainThreadRunning() || !m_memAPI)
        return;
    const bool saved = setClicked(false);
    const int value = selectedValue();
    if (state != kOn) {
        if (value == m_selectValue && !isChecked()) {
            // The selected strip cannot be deselected by a click; showing it on again writes nothing.
            TMemSilentHelper silent(m_silent, kRefresh);
            setChecked(true);
        }
    } else if (m_silent == 0) {
        m_memAPI->MAPI_setIndParam(element, param, 0, m_selectValue, m_memAPI->MAPI_dirtyAllFlags(),
                                   IMemAPI::kPostSend);
    }
    updateErasePixmap();
    repaint();
    setClicked(saved);
}

void CSelectButton::pairModeChanged(int value)
{
    const bool pairMode = value != 0;
    if (pairMode == m_pairMode)
        return;
    m_pairMode = pairMode;
    checkBlinkState();
}

void CSelectButton::checkBlinkState()
{
    // Without pair mode there is no partner to blink for.
    if (!m_pairMode) {
        stopBlinking();
        return;
    }
    if (!isBound())
        return;
    const int selected = selectedValue();
    // The button blinks only when the two values differ in the lowest bit alone: with select value
    // 19, a selected 18 gives XOR 1, so it blinks; a selected 20 gives XOR 7, so it stops.
    if (selected == m_selectValue || ((selected ^ m_selectValue) & ~1) != 0) {
        stopBlinking();
        return;
    }
    // This guard keeps the connection from being made twice, which would repaint twice on each
    // tick.
    if (m_blinking)
        return;
    m_blinking = true;
    if (QObject *timer = m_memAPI->MAPI_blinkingTimer())
        connect(timer, SIGNAL(timeout()), this, SLOT(doBlink()));
}

void CSelectButton::doBlink()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    updateErasePixmap();
    repaint();
}

void CSelectButton::stopBlinking()
{
    if (!m_blinking)
        return;
    m_blinking = false;
    // m_memAPI may already be null here, so the timer is looked up only while it is set.
    if (m_memAPI)
        if (QObject *timer = m_memAPI->MAPI_blinkingTimer())
            disconnect(timer, SIGNAL(timeout()), this, SLOT(doBlink()));
    // One last repaint shows the steady face after the blinking stops.
    doBlink();
}
