#include "shell/languageswap.h"

#include "ui_mainwindow.h"

#include "shell/errorreport.h"
#include "shell/languagelists.h"
#include "shell/mainwindow.h"
#include "shell/panecommands.h"
#include "translation/textutil.h"

LanguageSwap::LanguageSwap(TFrm_Main& window, const LanguageRecords& languages)
    : QObject(&window), m_window(window), m_languages(languages)
{
    Ui::TFrm_Main& ui = window.controls();
    connect(ui.btn_swap, &QToolButton::clicked, this, [this] { RunReportingErrors(&m_window, [this] { swap(); }); });
    for (QComboBox* list : {ui.CB_Source, ui.CB_Des})
        connect(list, &QComboBox::currentIndexChanged, this, &LanguageSwap::updateButton);
}

void LanguageSwap::updateButton()
{
    Ui::TFrm_Main& ui = m_window.controls();
    ui.btn_swap->setEnabled(
        SwapLanguageEntries(m_languages, ui.CB_Source->currentIndex(), ui.CB_Des->currentIndex()).has_value());
}

// A translation in the target pane becomes the source text (Ctrl+Z there brings the old
// one back) and the target pane is emptied; with an empty target pane only the lists turn.
void LanguageSwap::swap()
{
    Ui::TFrm_Main& ui = m_window.controls();
    const auto swapped = SwapLanguageEntries(m_languages, ui.CB_Source->currentIndex(), ui.CB_Des->currentIndex());
    if (m_window.isTranslating() || !swapped)
        return;
    ui.CB_Source->setCurrentIndex(swapped->source);
    ui.CB_Des->setCurrentIndex(swapped->target);
    QString translation = ui.mm_des->toPlainText();
    while (translation.endsWith(QLatin1Char('\n')))
        translation.chop(1); // the line break that ends every translation
    if (TrimControl(translation).isEmpty())
        return;
    PaneCommands::replaceText(*ui.mm_Source, translation);
    PaneCommands::clear(*ui.mm_des);
}
