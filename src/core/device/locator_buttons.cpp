/*
 * Rewrites a VLocatorButtons value for each locator state; none of these functions touches a
 * widget.
 */
#include "locator_buttons.h"

namespace VLocatorButtonRules {

void Searching(VLocatorButtons& buttons)
{
    // Starting from the defaults and then clearing search turns every button off.
    buttons = VLocatorButtons{};
    buttons.search = false;
}

void Connected(VLocatorButtons& buttons, bool fileSelected, bool openable, bool canRemoteControl)
{
    buttons.search = true;
    buttons.connect = false;
    buttons.disconnect = true;
    buttons.fileRefresh = true;
    buttons.download = fileSelected;
    buttons.openFile = fileSelected && openable;
    buttons.remoteControl = canRemoteControl;
}

void Disconnected(VLocatorButtons& buttons)
{
    const bool connect = buttons.connect;
    buttons = VLocatorButtons{};
    buttons.search = true;
    buttons.connect = connect;
}

} // namespace VLocatorButtonRules
