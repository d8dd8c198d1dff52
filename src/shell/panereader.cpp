/*
 * Reads the source or the translation pane aloud and reports the outcome in the status panel. A
 * reading takes the pane's text, settles its language, then hands both to the speaker, whose
 * answer arrives through a callback. The speaker is kept between readings, and the menu items,
 * shortcuts and buttons share the same actions.
 */
#include "shell/panereader.h"

#include "ui_mainwindow.h"

#include "shell/errorreport.h"
#include "shell/languagelists.h"
#include "shell/mainwindow.h"
#include "shell/panebar.h"
#include "shell/panetext.h"
#include "shell/speaker.h"
#include "translation/refusalwording.h"
#include "translation/textutil.h"

PaneReader::PaneReader(TFrm_Main& window) : QObject(&window), m_window(window)
{
    Ui::TFrm_Main& ui = window.controls();
    connect(ui.ReadAloud1, &QAction::triggered, this, [this] { read(true); });
    connect(ui.ReadAloud2, &QAction::triggered, this, [this] { read(false); });
    for (QAction* item : {ui.StopReading1, ui.StopReading2})
        connect(item, &QAction::triggered, this, &PaneReader::stop);
    // Ctrl+R reads the source pane and Ctrl+Shift+R the translation, wherever the focus is;
    // the panes' menus show the keys, and a button under each pane does the same.
    ui.ReadAloud1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    ui.ReadAloud2->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    for (QAction* item : {ui.ReadAloud1, ui.ReadAloud2}) {
        item->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only while its action belongs to a widget of the window; being in a
        // context menu alone is not relied on.
        window.addAction(item);
    }
    AddPaneButton(*ui.GroupBox1, *ui.ReadAloud1, QStringLiteral("btn_readSource"));
    AddPaneButton(*ui.GroupBox2, *ui.ReadAloud2, QStringLiteral("btn_readTranslation"));
}

// Defined here, where Speaker is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
PaneReader::~PaneReader() = default;

void PaneReader::setSpeaker(std::unique_ptr<Speaker> speaker)
{
    m_speaker = std::move(speaker);
}

void PaneReader::read(bool source)
{
    RunReportingErrors(&m_window, [this, source] {
        Ui::TFrm_Main& ui = m_window.controls();
        const QString text = PaneText(source ? *ui.mm_Source : *ui.mm_des);
        // The target pane is still being filled during a translation, so nothing is read then.
        if (m_window.isTranslating() || TrimControl(text).isEmpty())
            return;
        const QString code = languageOf(source, text);
        if (code.isEmpty()) {
            m_window.setStatusPanelText(1, m_window.texts().TxtDetectFailed);
            return;
        }
        if (!m_speaker)
            m_speaker = std::make_unique<SystemSpeaker>(); // not before: it takes time to start
        // Clears what an earlier reading left, since this one's answer may take a while.
        m_window.setStatusPanelText(1, QString());
        // The answer may come later: the window goes on meanwhile.
        m_speaker->say(text, SpeechLocale(code), [this, name = languageName(code)](const SpeechAnswer& answer) {
            m_window.setStatusPanelText(1, SpeechAnswerText(answer, name));
        });
    });
}

void PaneReader::stop()
{
    // Before the first reading there may be no speaker, and then there is nothing to stop.
    if (m_speaker)
        m_speaker->stop();
}

QString PaneReader::languageOf(bool source, const QString& text)
{
    const QComboBox& list = source ? *m_window.controls().CB_Source : *m_window.controls().CB_Des;
    // These two entries fix the direction themselves, so the source language is known without a
    // record.
    if (source && list.currentIndex() == kEnToZhEntry)
        return QStringLiteral("en");
    if (source && list.currentIndex() == kZhToEnEntry)
        return QStringLiteral("zh");
    // With Auto-detect the target pane holds whichever language the text went to.
    const bool automatic = m_window.controls().CB_Source->currentIndex() == kAutoDetectEntry;
    const TTransLan* record = RecordAt(list, list.currentIndex());
    if (record && !record->LanCode.isEmpty() && !automatic)
        return record->LanCode;
    return m_window.DetectLanguage(text);
}

QString PaneReader::languageName(const QString& code)
{
    return ShownLanguageName(code);
}
