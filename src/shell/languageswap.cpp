#include "shell/languageswap.h"

#include "ui_mainwindow.h"

#include "shell/errorreport.h"
#include "shell/languagelists.h"
#include "shell/mainwindow.h"
#include "shell/panecommands.h"
#include "shell/panetext.h"
#include "translation/textutil.h"

#include <QRegularExpression>

namespace {

QString WithoutFinalBreaks(QString text)
{
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1); // the line break that ends every translation
    return text;
}

} // namespace

QString TextToSwapIn(const QString& translation, const std::optional<DictionaryEntry>& entry)
{
    if (!entry || entry->equivalent.trimmed().isEmpty())
        return WithoutFinalBreaks(translation);
    static const QRegularExpression separator(QStringLiteral("[;；]"));
    static const QRegularExpression remarks(
        QStringLiteral(R"(^(?:\s*(?:\([^)]*\)|（[^）]*）))+|(?:\s*(?:\([^)]*\)|（[^）]*）))+$)"));
    const QString first = entry->equivalent.section(separator, 0, 0).trimmed();
    const QString meaning = QString(first).remove(remarks).trimmed();
    return meaning.isEmpty() ? first : meaning;
}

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
    const QString shown = ui.mm_des->toPlainText();
    if (TrimControl(shown).isEmpty())
        return;
    QString swapIn = WithoutFinalBreaks(shown);
    if (m_last && m_last->shown == shown) {
        // A source typed anew after the translation is kept (only the lists turn).
        if (PaneText(*ui.mm_Source) != m_last->source)
            return;
        swapIn = m_last->swapIn;
    }
    m_last.reset();
    PaneCommands::replaceText(*ui.mm_Source, swapIn);
    PaneCommands::clear(*ui.mm_des);
}

void LanguageSwap::remember(const QString& source, const QString& shown, const QString& swapIn)
{
    m_last = Remembered{source, shown, swapIn};
}
