#pragma once

#include <QKeySequence>
#include <QString>

class IniFile;

// The desktop-wide shortcut that translates the text selected in another program: key
// TranslateSelection of section Shortcuts in the settings file. The program only reads it.
inline constexpr char16_t kShortcutsSection[] = u"Shortcuts";
inline constexpr char16_t kTranslateSelectionKey[] = u"TranslateSelection";

// Ctrl+Alt+Y: none of GNOME, KDE Plasma and Xfce binds it by default.
QKeySequence DefaultTranslateSelectionShortcut();

struct ShortcutSetting
{
    QKeySequence sequence; // empty: no shortcut
    // Set when the file holds a value that is not one key with its modifiers: the default
    // is used instead, and this sentence (in the interface language) says so.
    QString warning;
};

// A missing key gives the default and an empty value no shortcut. A value is read as
// QKeySequence's portable text ("Ctrl+Alt+Y", letter case aside); one that does not read
// as a single key chord gives the default and a warning.
ShortcutSetting ReadTranslateSelectionShortcut(const IniFile& ini);
