#pragma once

#include "core/modalwait.h"
#include "shell/mainwindow.h"
#include "translation/onlinesetup.h"

#include <QObject>

#include <functional>

class QAction;
class QToolButton;
class TranslationRefused;
struct Direction;
struct OnlineEngineChoice;

// The translate button's work (翻译, Ctrl+Space, the selection): the source pane's text
// in the direction the lists ask for into the target pane, kept in the history. An answer
// that comes in parts (a model's) appears as it comes, and the status bar's Stop button
// (or Esc) ends it, keeping what came. A refusal says why in a box that offers the next
// step; with Auto-detect the status bar names the direction the text took. A button under
// the target pane (and Ctrl+Shift+C) copies the whole translation.
class PaneTranslation final : public QObject
{
    Q_OBJECT

public:
    explicit PaneTranslation(TFrm_Main& window);

    void translate();
    // Shown while a translation from the built-in service is under way.
    QToolButton& stopButton() { return *m_stop; }
    void retranslate();
    // Puts the target pane's text, without its final line break, on the clipboard.
    void copyTranslation();

private:
    using Step = std::function<void()>;
    // The translation put into the target pane; the next step a refusal's box offered
    // and the user took, to run once the handler has ended (empty: none).
    Step translateOnce();
    // Whether a refusal's box offers a next step: Auto-detect for a text in another
    // language than its source, else an online engine (when none is chosen: a model server
    // found on this computer, or MyMemory, which needs no account; or the translation
    // services dialog). And the one taken.
    bool offersNextStep(const TranslationRefused& refusal) const;
    Step askNextStep(const TranslationRefused& refusal);
    void translateWithAutoDetect();
    // Stores the choice as the online engine and translates with it.
    void translateWith(const OnlineEngineChoice& choice);
    // After a gloss, with no engine chosen: looks for a model server on this computer in
    // the background and, when one answers, offers it beside the status line.
    void offerLocalServerAfterGloss();
    QString doneText(const Direction& chosen, const Direction& taken) const;
    // The translation, its parts put into the target pane as they come. Throws as
    // TranslationRequests::translate does.
    QString fetch(const QString& text, const Direction& direction);

    TFrm_Main& m_window;
    QAction* m_copy = nullptr;
    QToolButton* m_stop = nullptr;
    QToolButton* m_useLocal = nullptr; // translates with a model server found on this computer
    QList<LocalModelServer> m_localFound;
    WaitStopper m_stopper;
};
