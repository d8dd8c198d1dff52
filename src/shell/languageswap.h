#pragma once

#include "service/dictionaryentry.h"
#include "translation/catalogue.h"

#include <QObject>
#include <QString>

#include <optional>

class TFrm_Main;

// What ⇄ puts into the source pane for a translation: after a dictionary entry, the first
// meaning on its line 1 without its remarks in brackets ("to hit; to strike" → "to hit");
// after anything else, the translation as it is.
QString TextToSwapIn(const QString& translation, const std::optional<DictionaryEntry>& entry);

// The swap button (⇄, Ctrl+Shift+S) between the language lists: the target's language
// becomes the source's and the source's the target's, and a translation in the target
// pane becomes the source text: the last translation's TextToSwapIn while the source pane
// still holds the text it came from; none once that text was changed (the lists turn only);
// a text the target pane holds otherwise as it is. The button is enabled only while the
// lists' entries can be swapped (see SwapLanguageEntries); nothing turns while a
// translation is under way.
class LanguageSwap final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LanguageSwap)

public:
    // languages: the records the window filled its lists from, kept by the window.
    LanguageSwap(TFrm_Main& window, const LanguageRecords& languages);

    void swap();
    void updateButton();
    // A translation of source now shown in the target pane as shown; ⇄ takes swapIn for it.
    void remember(const QString& source, const QString& shown, const QString& swapIn);

private:
    struct Remembered
    {
        QString source;
        QString shown;
        QString swapIn;
    };

    TFrm_Main& m_window;
    const LanguageRecords& m_languages;
    std::optional<Remembered> m_last;
};
