#pragma once

class DesktopInterface;
class GlobalShortcut;
class TFrm_Main;

// Has the key the settings name (Ctrl+Alt+Y unless they say otherwise) translate the text
// selected in any program, as TranslateSelection does. Why the key could not be had (the
// setting unreadable, another program holding the key, a desktop without global keys) is
// said once, in words, in the status bar's first panel; the program goes on without it.
void SetUpSelectionShortcut(GlobalShortcut& shortcut, DesktopInterface& desktop, TFrm_Main& window);
