#pragma once

// The enabled states of the device locator's tool buttons and the three operations that set
// them. The window copies the result onto its buttons, so the rules are tested without one.
struct VLocatorButtons {
    bool search = true;
    bool connect = false;
    bool disconnect = false;
    bool fileRefresh = false;
    bool download = false;
    bool openFile = false;
    bool remoteControl = false;
};

namespace VLocatorButtonRules {

void Searching(VLocatorButtons& buttons);
// fileSelected: a file row is selected; openable: IsOpenableFile of that row.
void Connected(VLocatorButtons& buttons, bool fileSelected, bool openable, bool canRemoteControl);
// Leaves Connect as it is.
void Disconnected(VLocatorButtons& buttons);

} // namespace VLocatorButtonRules
