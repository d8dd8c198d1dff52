#include "shell/selectiontranslation.h"

#include "ui_mainwindow.h"

#include "languages/direction.h"
#include "shell/errorreport.h"
#include "shell/languagelists.h"
#include "shell/mainwindow.h"
#include "shell/panecommands.h"

SelectionTranslation::SelectionTranslation(TFrm_Main& window) : QObject(&window), m_window(window) {}

void SelectionTranslation::translate(const QString& text)
{
    bool taken = false;
    RunReportingErrors(&m_window, [this, &text, &taken] {
        if (m_window.isTranslating() || m_window.isModalPending())
            return; // one request at a time; a box or dialog is waiting for the user
        if (text.trimmed().isEmpty()) {
            m_window.setStatusPanelText(
                1, tr("No text is selected: select a text in any program, or copy it, and try again."));
            return;
        }
        // One step on the pane's undo stack, so the text it held comes back with Ctrl+Z.
        PaneCommands::replaceText(*m_window.controls().mm_Source, text);
        taken = true;
        chooseDirectionFor(text);
    });
    if (taken)
        m_window.btn_TranslateClick();
}

void SelectionTranslation::chooseDirectionFor(const QString& text)
{
    QComboBox& sourceList = *m_window.controls().CB_Source;
    QComboBox& targetList = *m_window.controls().CB_Des;
    SelectQuickDirection(sourceList, targetList, m_window.texts());
    if (sourceList.currentIndex() == kAutoDetectEntry)
        return; // the text's language is found with its translation
    const bool detect = sourceList.currentIndex() == kDetectEntry;
    const TTransLan* target = RecordAt(targetList, targetList.currentIndex());
    if (!target)
        return;
    if (!detect && !MayTurnForTarget(target->LanCode))
        return; // no need to know the text's language
    const QString language = m_window.DetectLanguage(text);
    if (language.isEmpty())
        return; // the direction stands; with the detect entry, 翻译 says detection failed
    if (detect)
        SelectDetectedLanguage(sourceList, language);
    const TTransLan* source = RecordAt(sourceList, sourceList.currentIndex());
    if (!source)
        return;
    const std::optional<Direction> turned = TurnedForText(language, {source->LanCode, target->LanCode});
    if (!turned)
        return;
    const int sourceEntry = LastSourceEntryWithCode(sourceList, turned->source);
    const int targetEntry = TargetEntryWithCode(targetList, turned->target);
    if (sourceEntry < 0 || targetEntry < 0)
        return;
    sourceList.setCurrentIndex(sourceEntry);
    targetList.setCurrentIndex(targetEntry);
}
