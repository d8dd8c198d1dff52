#include "shell/windowpreferences.h"

#include "ui_mainwindow.h"

#include "settings/settingsfile.h"
#include "shell/errorreport.h"
#include "shell/languagelists.h"
#include "shell/mainwindow.h"
#include "shell/windowplacement.h"

namespace {

// The entry a list shows, as the preferences remember it.
std::optional<ListChoice> ChoiceAt(const QComboBox& list, bool isSource)
{
    const int entry = list.currentIndex();
    if (isSource && entry == kDetectEntry)
        return ListChoice{ListChoice::Kind::DetectLanguage, {}};
    if (isSource && entry == kAutoDetectEntry)
        return ListChoice{ListChoice::Kind::AutoDetect, {}};
    if (isSource && entry == kEnToZhEntry)
        return ListChoice{ListChoice::Kind::EnglishToChinese, {}};
    if (isSource && entry == kZhToEnEntry)
        return ListChoice{ListChoice::Kind::ChineseToEnglish, {}};
    if (const TTransLan* record = RecordAt(list, entry))
        return ListChoice{ListChoice::Kind::Language, record->LanCode};
    return std::nullopt;
}

// The list entry of a remembered choice, or -1 when the list has none (any more).
int EntryOf(const QComboBox& list, const ListChoice& choice, bool isSource)
{
    switch (choice.kind) {
    case ListChoice::Kind::DetectLanguage:
        return isSource ? kDetectEntry : -1;
    case ListChoice::Kind::AutoDetect:
        return isSource ? kAutoDetectEntry : -1;
    case ListChoice::Kind::EnglishToChinese:
        return isSource ? kEnToZhEntry : -1;
    case ListChoice::Kind::ChineseToEnglish:
        return isSource ? kZhToEnEntry : -1;
    case ListChoice::Kind::Language:
        break;
    }
    if (isSource)
        return LastSourceEntryWithCode(list, choice.code);
    for (int i = 0; i < list.count(); ++i) {
        const TTransLan* record = RecordAt(list, i);
        if (record && record->LanCode == choice.code)
            return i;
    }
    return -1;
}

void Select(QComboBox& list, const std::optional<ListChoice>& choice, bool isSource)
{
    if (!choice)
        return;
    if (const int entry = EntryOf(list, *choice, isSource); entry >= 0)
        list.setCurrentIndex(entry);
}

void Tick(QAbstractButton& box, std::optional<bool> on)
{
    if (on)
        box.setChecked(*on);
}

// A menu item's tick is put in place by the item's own command, as a click would.
void Choose(QAction& item, std::optional<bool> on)
{
    if (on && item.isChecked() != *on)
        item.trigger();
}

} // namespace

WindowPreferences::WindowPreferences(TFrm_Main& window) : QObject(&window), m_window(window)
{
    Ui::TFrm_Main& ui = window.controls();
    for (QCheckBox* box : {ui.chk_onTop, ui.cb_Scoll})
        connect(box, &QAbstractButton::toggled, this, &WindowPreferences::write);
    for (QAction* item : {ui.N9, ui.N18, ui.CtrlSpace1})
        connect(item, &QAction::toggled, this, &WindowPreferences::write);
    for (QComboBox* list : {ui.CB_Source, ui.CB_Des})
        connect(list, &QComboBox::currentIndexChanged, this, &WindowPreferences::write);
}

void WindowPreferences::apply(const Preferences& preferences, bool automaticAtFirst)
{
    // The interface language first: switching it refills the lists.
    if (preferences.english.value_or(false))
        Choose(*m_window.controls().English1, true);
    selectLists(preferences, automaticAtFirst);
    setTicks(preferences);
    restorePlace(preferences);
    m_applied = true;
}

void WindowPreferences::selectLists(const Preferences& preferences, bool automaticAtFirst)
{
    // A first start finds the text's language at each translation, into Chinese (an English
    // or Chinese text goes to the other of the two); a choice once made is kept.
    const bool firstStart = automaticAtFirst && !preferences.source && !preferences.target;
    const std::optional<ListChoice> source =
        firstStart ? ListChoice{ListChoice::Kind::AutoDetect, {}} : preferences.source;
    const std::optional<ListChoice> target =
        firstStart ? ListChoice{ListChoice::Kind::Language, QStringLiteral("zh")} : preferences.target;
    Select(*m_window.controls().CB_Source, source, true);
    Select(*m_window.controls().CB_Des, target, false);
}

// Stay-on-top follows its box; each menu item's command applies its own tick.
void WindowPreferences::setTicks(const Preferences& preferences)
{
    Ui::TFrm_Main& ui = m_window.controls();
    Tick(*ui.chk_onTop, preferences.stayOnTop);
    Tick(*ui.cb_Scoll, preferences.autoScroll);
    Choose(*ui.N9, preferences.wrapSource);
    Choose(*ui.N18, preferences.wrapTarget);
    Choose(*ui.CtrlSpace1, preferences.ctrlSpaceTranslates);
}

void WindowPreferences::restorePlace(const Preferences& preferences)
{
    if (preferences.geometry && m_window.restoreGeometry(*preferences.geometry)) {
        // The window stays where the user left it rather than centred again once framed.
        delete m_window.findChild<CentreOnceFramed*>(QString(), Qt::FindDirectChildrenOnly);
    }
    if (preferences.maximized)
        m_window.setWindowState(m_window.windowState().setFlag(Qt::WindowMaximized, *preferences.maximized));
}

Preferences WindowPreferences::current() const
{
    const Ui::TFrm_Main& ui = m_window.controls();
    Preferences preferences;
    preferences.english = ui.English1->isChecked();
    preferences.source = ChoiceAt(*ui.CB_Source, true);
    preferences.target = ChoiceAt(*ui.CB_Des, false);
    preferences.stayOnTop = ui.chk_onTop->isChecked();
    preferences.autoScroll = ui.cb_Scoll->isChecked();
    preferences.wrapSource = ui.N9->isChecked();
    preferences.wrapTarget = ui.N18->isChecked();
    preferences.ctrlSpaceTranslates = ui.CtrlSpace1->isChecked();
    preferences.geometry = m_window.saveGeometry();
    preferences.maximized = m_window.windowState().testFlag(Qt::WindowMaximized);
    return preferences;
}

// A preference that cannot be written is left unsaid: status panel 1 tells how the last
// translation or link went and would lose that to a repeated notice at every tick; the next
// change and the exit try again; and what is wrong with the settings file is said in words
// where it matters (at the start, in the proxy and services dialogs).
void WindowPreferences::write()
{
    if (m_applied)
        RunIgnoringErrors([this] { SavePreferences(SettingsFilePath(), current()); });
}
