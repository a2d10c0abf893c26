#pragma once

#include <QString>

struct HotKeyCombo;

// The combination in the freedesktop shortcuts form that desktops take as a
// proposed trigger ("CTRL+ALT+LOGO+d"); empty when the key has no name there.
QString shortcutTrigger(const HotKeyCombo &combo);
