// NS_Utilities::IConfirmUserAction: the hook a window gives a selection pop-up to confirm or refuse a user's choice.
#pragma once

class QWidget;

namespace NS_Utilities {

// Implemented by the windows that confirm a change before a pop-up writes it (for example by
// asking a question). Not owned by the control it is given to; the implementer keeps it alive as
// long as that control may ask. GUI thread.
class IConfirmUserAction
{
public:
    virtual ~IConfirmUserAction() = default;
    // Asked with the control and the choice values (without the parameter's offset) of the
    // current and the proposed choice. 0 lets the change through; any other value refuses it.
    // May run a modal dialog, during which the control may be deleted.
    virtual int CUA_accept(QWidget *widget, int oldValue, int newValue) = 0;
};

} // namespace NS_Utilities
