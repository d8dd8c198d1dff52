#pragma once

#include "settings/preferences.h"

#include <QObject>

class TFrm_Main;

// The choices the user makes in the window, remembered from one start to the next in the
// settings file: the interface language, the lists' entries, the ticks, the window's size
// and place. Once the stored ones are in place, a changed choice is written at once, and
// the window's size and place when it closes.
class WindowPreferences final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowPreferences)

public:
    explicit WindowPreferences(TFrm_Main& window);

    // Puts the stored choices in place, as the user would make them. A choice the file
    // lacks, or one that names an entry the lists no longer have, keeps its default.
    // automaticAtFirst: a first start (no lists remembered) opens on Auto-detect → Chinese
    // (the program's own service translates); else on the lists' defaults.
    void apply(const Preferences& preferences, bool automaticAtFirst = false);
    // Writes the choices of the moment; nothing before apply().
    void write();

private:
    void selectLists(const Preferences& preferences, bool automaticAtFirst);
    void setTicks(const Preferences& preferences);
    void restorePlace(const Preferences& preferences);
    Preferences current() const;

    TFrm_Main& m_window;
    bool m_applied = false; // written only once the stored ones are in place
};
