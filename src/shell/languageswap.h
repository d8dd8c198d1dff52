#pragma once

#include "translation/catalogue.h"

#include <QObject>

class TFrm_Main;

// The swap button (⇄, Ctrl+Shift+S) between the language lists: the target's language
// becomes the source's and the source's the target's, and a translation in the target
// pane becomes the source text. The button is enabled only while the lists' entries can
// be swapped (see SwapLanguageEntries); nothing turns while a translation is under way.
class LanguageSwap final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LanguageSwap)

public:
    // languages: the records the window filled its lists from, kept by the window.
    LanguageSwap(TFrm_Main& window, const LanguageRecords& languages);

    void swap();
    void updateButton();

private:
    TFrm_Main& m_window;
    const LanguageRecords& m_languages;
};
