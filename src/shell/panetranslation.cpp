/*
 * Translates the source pane into the target pane and offers a way on when the service refuses.
 * translate() runs translateOnce(), which shows partial answers through fetch() and then replaces
 * them with the whole answer. A refusal can yield a follow-up step, run only after the current
 * translation has ended, which may change the source or the engine and start again. After a
 * word-by-word gloss, a search for a local model server goes on in the background and may bring up
 * a button. Only one translation runs at a time, guarded by the window's busy flag.
 */
#include "shell/panetranslation.h"

#include "ui_mainwindow.h"

#include "core/errors.h"
#include "service/servicewire.h"
#include "settings/inifile.h"
#include "shell/errorreport.h"
#include "shell/languagelists.h"
#include "shell/languageswap.h"
#include "shell/messageboxes.h"
#include "shell/panebar.h"
#include "shell/panetext.h"
#include "shell/waitcursor.h"
#include "translation/networkmodule.h"
#include "translation/onlineenginechoice.h"
#include "translation/refusalwording.h"
#include "translation/textutil.h"
#include "translation/translationsession.h"

#include <QAction>
#include <QClipboard>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTextCursor>
#include <QToolButton>
#include <QUrl>

#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The model servers found on this computer, waited for with the window painted; none when
// the network module cannot load.
QList<LocalModelServer> LocalServersWaitedFor(TranslationSession& session)
{
    try {
        const QFuture<QList<LocalModelServer>> finding = session.findLocalModelServers();
        QFutureWatcher<QList<LocalModelServer>> watcher;
        ModalWait wait;
        // Connected before the future is set, so that its finish cannot be missed.
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &wait, &ModalWait::quit);
        watcher.setFuture(finding);
        // Each place is given up after its own time-out; the wait ends only as the program quits.
        if (!finding.isFinished() && !wait.exec(std::numeric_limits<int>::max()))
            return {};
        // result() rethrows an exception stored in the future, and the handler below turns it into
        // an empty list.
        return finding.result();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

PaneTranslation::PaneTranslation(TFrm_Main& window) : QObject(&window), m_window(window)
{
    m_copy = new QAction(&window);
    m_copy->setObjectName(QStringLiteral("CopyTranslation"));
    m_copy->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_copy->setShortcutContext(Qt::WindowShortcut);
    // The copy action sits in no menu here; adding it to the window is what makes its shortcut
    // work.
    window.addAction(m_copy);
    connect(m_copy, &QAction::triggered, this, &PaneTranslation::copyTranslation);
    AddPaneButton(*window.controls().GroupBox2, *m_copy, QStringLiteral("btn_copyTranslation"));
    m_stop = new QToolButton(window.statusBar());
    m_stop->setObjectName(QStringLiteral("btn_stopAnswer"));
    // Hidden until fetch() shows it for an answer that can be stopped.
    m_stop->hide();
    window.statusBar()->addPermanentWidget(m_stop);
    connect(m_stop, &QToolButton::clicked, this, [this] { m_stopper.stop(); });
    m_stopper.setControl(m_stop);
    m_useLocal = new QToolButton(window.statusBar());
    m_useLocal->setObjectName(QStringLiteral("btn_useLocalModel"));
    m_useLocal->hide();
    window.statusBar()->addPermanentWidget(m_useLocal);
    connect(m_useLocal, &QToolButton::clicked, this, [this] {
        // Hidden at once, so one offer takes one click. The servers found stay in m_localFound for
        // the next caption.
        m_useLocal->hide();
        if (!m_localFound.isEmpty())
            translateWith(ChoiceOfLocalServer(m_localFound.first()));
    });
    m_stopper.setStopKey([](const QEvent& event) {
        return event.type() == QEvent::KeyPress && static_cast<const QKeyEvent&>(event).key() == Qt::Key_Escape;
    });
    // Last, because it sets texts on the action and both buttons, which must exist by then.
    retranslate();
}

void PaneTranslation::retranslate()
{
    m_copy->setText(tr("Copy translation"));
    m_copy->setToolTip(tr("Copies the whole translation (Ctrl+Shift+C)"));
    m_stop->setText(tr("Stop"));
    m_stop->setToolTip(tr("Stops the answer still coming and keeps what came (Esc)"));
    m_stop->setAccessibleName(tr("Stop the translation"));
    // Without a server found there is no model to name, and the button stays hidden without a
    // caption.
    if (!m_localFound.isEmpty()) {
        m_useLocal->setText(tr("Translate with the local model %1").arg(m_localFound.first().model));
        m_useLocal->setToolTip(tr("%1 runs on this computer with the model %2: a text it translates stays on "
                                  "this computer.")
                                   .arg(m_localFound.first().name, m_localFound.first().model));
        m_useLocal->setAccessibleName(m_useLocal->text());
    }
}

void PaneTranslation::copyTranslation()
{
    QString text = m_window.controls().mm_des->toPlainText();
    // AppendLine() ends the translation with a break, which is not wanted on the clipboard:
    // "Hallo\n" is copied as "Hallo".
    while (text.endsWith(u'\n'))
        text.chop(1);
    // An empty or blank pane leaves the clipboard and the status as they were.
    if (TrimControl(text).isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
    m_window.setStatusPanelText(1, tr("The translation is copied."));
}

void PaneTranslation::translate()
{
    // An empty step means nothing follows. It also stays empty when translateOnce() throws, since
    // the error is reported inside the wrapper and the assignment never happens.
    Step next;
    RunReportingErrors(&m_window, [this, &next] { next = translateOnce(); });
    // Once this handler has ended and the translation is no longer under way.
    if (next)
        m_window.m_modal.request(std::move(next));
}

// Runs one translation from the first checks to the final status. It returns a step only when the
// user accepted an offer after a refusal; other failures leave as exceptions for translate() to
// report.
PaneTranslation::Step PaneTranslation::translateOnce()
{
    Ui::TFrm_Main& ui = m_window.controls();
    const InterfaceTexts& texts = m_window.texts();
    if (m_window.m_busy)
        return {}; // one request at a time: a second start during the wait is ignored
    if (ui.CB_Source->currentIndex() == kDetectEntry) {
        MessageBoxes::information(&m_window, m_window.windowTitle(), texts.TxtDetectFailed);
        return {};
    }
    const QString text = PaneText(*ui.mm_Source);
    if (TrimControl(text).isEmpty())
        return {};

    // Taken only after the checks, so a start they turn down leaves the target pane and the status
    // untouched.
    const BusyScope busy(m_window.m_busy);
    const WaitCursor wait;
    m_useLocal->hide();
    ui.mm_des->clear();
    m_window.setStatusPanelText(1, texts.TxtTranslating);
    // A translation that fails says so in the panel too, beside its error box.
    auto failed = qScopeGuard(
        [this, &texts] { m_window.setStatusPanelText(1, m_window.withServiceNotice(texts.TxtTranslateFailed)); });
    const std::optional<Direction> chosen = ChosenDirection(*ui.CB_Source, *ui.CB_Des);
    // The target pane is already empty at this point, and the guard puts the failure in the panel.
    if (!chosen)
        throw TramlexError(tr("Choose a source language and a target language first."));
    QString translation;
    try {
        translation = fetch(text, *chosen);
    } catch (const AnswerStopped&) {
        // The parts already in the pane stay, but nothing is remembered for swapping or recorded
        // as a translation.
        failed.dismiss();
        m_window.setStatusPanelText(1, tr("Stopped; what came of the answer is kept."));
        return {};
    } catch (const TranslationRefused& refusal) {
        // Without an offer to make, the refusal goes on to translate() and appears as a plain
        // error.
        if (!offersNextStep(refusal))
            throw;
        // The guard sets the panel again only after askNextStep() has returned, which is too late
        // for the time the box is open.
        m_window.setStatusPanelText(1, texts.TxtTranslateFailed); // while the box is open too
        return askNextStep(refusal);
    }
    ui.mm_des->clear(); // the whole answer takes the place of its parts
    // A gloss says what it is, in the pane too, where it may be copied from.
    const bool gloss = m_window.session().client().lastAnswer() == QLatin1String(kGlossEngineId);
    if (gloss)
        AppendLine(*ui.mm_des, tr("Word by word, not a translation:"));
    AppendLine(*ui.mm_des, translation);
    // Takes the pane's text as it now stands, with the gloss heading if there is one, and
    // separately the text to swap in. The recorded translation below has no heading.
    m_window.m_swap->remember(text, ui.mm_des->toPlainText(),
                              TextToSwapIn(translation, m_window.session().client().lastEntry()));
    m_window.recordTranslation(text, translation);
    // A finished answer shows its beginning (an entry's headword and reading); following
    // the end is for an answer still arriving.
    ScrollToStart(*ui.mm_des);
    failed.dismiss();
    // Asked after the answer, because with automatic detection the direction taken is not known
    // before.
    const Direction taken = m_window.session().client().lastDirection();
    m_window.setStatusPanelText(1, m_window.withServiceNotice(doneText(*chosen, taken)));
    if (gloss)
        offerLocalServerAfterGloss();
    return {};
}

// Looks for a local model server without holding up the finished gloss, and shows the button if
// one turns up. Unlike LocalServersWaitedFor(), it returns at once and leaves the rest to the
// watcher.
void PaneTranslation::offerLocalServerAfterGloss()
{
    TranslationSession& session = m_window.session();
    // With an online engine already chosen, or another service in use, there is nothing to offer.
    if (session.onlineEngine().isOnline() || !session.usesBuiltInService())
        return;
    try {
        auto* watcher = new QFutureWatcher<QList<LocalModelServer>>(this);
        connect(watcher, &QFutureWatcher<QList<LocalModelServer>>::finished, this, [this, watcher] {
            watcher->deleteLater();
            // Stored even if the button is not shown now, so it always replaces the result of an
            // earlier search.
            m_localFound = watcher->result();
            // Unless another translation has begun meanwhile, or an engine was chosen.
            if (m_localFound.isEmpty() || m_window.m_busy || m_window.session().onlineEngine().isOnline())
                return;
            // Builds the caption from the server just found; until this call the button may have
            // no text or name an older one.
            retranslate();
            m_useLocal->show();
        });
        watcher->setFuture(session.findLocalModelServers());
    } catch (const std::exception&) {
        // No network module: the gloss and its offer of the services dialog stand.
    }
}

// Gets the whole answer, writing its parts into the target pane as they arrive. The return value
// is the complete text, and the caller clears the parts before showing it.
QString PaneTranslation::fetch(const QString& text, const Direction& direction)
{
    Ui::TFrm_Main& ui = m_window.controls();
    bool coming = false;
    AnswerStream stream;
    stream.stopper = &m_stopper;
    // The callback refers to locals of this call, so it must not be called after translate() has
    // returned.
    stream.onPart = [this, &ui, &coming](const QString& part) {
        // exchange() gives false only for the first part, so the status is set once and not again
        // for each part.
        if (!std::exchange(coming, true))
            m_window.setStatusPanelText(1, tr("The answer is still coming\u2026 (Esc stops it)"));
        // A separate cursor puts the part at the end wherever the user's caret is.
        QTextCursor end(ui.mm_des->document());
        end.movePosition(QTextCursor::End);
        end.insertText(part);
        if (ui.cb_Scoll->isChecked())
            ScrollToEnd(*ui.mm_des);
    };
    TranslationSession& session = m_window.session();
    m_stop->setVisible(session.usesBuiltInService());
    // Hides the button on every way out, whether the answer is complete, stopped or refused.
    const auto hide = qScopeGuard([this] { m_stop->hide(); });
    return session.client().translate(text, direction.source, direction.target, &stream);
}

bool PaneTranslation::offersNextStep(const TranslationRefused& refusal) const
{
    // With Auto-detect already chosen, offering it again would only repeat the same request.
    if (refusal.reason() == RefusalReason::LanguageMismatch)
        return m_window.controls().CB_Source->currentIndex() != kAutoDetectEntry;
    return refusal.offersOnlineSetup() && m_window.session().usesBuiltInService();
}

// Asks the user how to go on after a refusal and returns the choice as a step, without running it.
// OK gives an empty step. Callers check offersNextStep() first, as this method always shows a box.
PaneTranslation::Step PaneTranslation::askNextStep(const TranslationRefused& refusal)
{
    // A text in another language than the source chosen is translated from the language
    // found, before any offer of an online engine.
    if (refusal.reason() == RefusalReason::LanguageMismatch) {
        const QString action = tr("Use %1").arg(m_window.texts().autoDetect);
        if (MessageBoxes::errorOffering(&m_window, m_window.windowTitle(), refusal.message(), action))
            return [this] { translateWithAutoDetect(); };
        return {};
    }
    QString text = refusal.message();
    // Captions and steps are appended in pairs, so the index of the pressed button is also the
    // index of its step. With a local server found, 0 is that server, 1 is MyMemory and 2 the
    // setup; without one, MyMemory is 0 and the setup 1. If an online engine is already on, the
    // setup is the only one, at 0.
    QStringList actions;
    QList<Step> steps;
    if (!m_window.session().onlineEngine().isOnline()) {
        // A model server of the user's own first: the text stays on this computer.
        const QList<LocalModelServer> found = LocalServersWaitedFor(m_window.session());
        if (!found.isEmpty()) {
            const LocalModelServer& local = found.first();
            text += u"\n\n"_s + tr("%1 runs on this computer with the model %2: a text it translates stays on "
                                   "this computer.")
                                    .arg(local.name, local.model);
            actions.append(tr("Translate with the local model %1").arg(local.model));
            // The choice is made now and held by value, because the list of servers is gone when
            // the step runs.
            steps.append([this, choice = ChoiceOfLocalServer(local)] { translateWith(choice); });
        }
        const OnlineEngineType& free = *OnlineEngineTypeOf(OnlineEngineKind::MyMemory);
        text += u"\n\n"_s + tr("MyMemory translates without an account: the text is sent to %1, within a free "
                               "daily allowance.")
                                .arg(QUrl(free.documentedAddress).host());
        actions.append(tr("Use MyMemory"));
        steps.append([this, engine = QString(free.id)] {
            // With what the file holds for it (an e-mail given once, its address).
            OnlineEngineChoice choice =
                ReadOnlineEngineValues(IniFile::load(m_window.session().settingsPath()), engine).choice;
            choice.engine = engine;
            translateWith(choice);
        });
    }
    actions.append(tr("Set up online translation\u2026"));
    steps.append([this] { m_window.btn_servicesClick(); });
    const int chosen = MessageBoxes::errorOfferingChoice(&m_window, m_window.windowTitle(), text, actions);
    // The negative index for OK must not be looked up; an empty step tells translate() to request
    // nothing.
    return chosen < 0 ? Step() : steps.value(chosen);
}

void PaneTranslation::translateWithAutoDetect()
{
    m_window.controls().CB_Source->setCurrentIndex(kAutoDetectEntry);
    translate();
}

// Switches the engine and translates again with it. The new choice stays in force for later
// translations too.
void PaneTranslation::translateWith(const OnlineEngineChoice& choice)
{
    // RunReportingErrors() shows a failure instead of passing it on, so this flag tells whether
    // the engine was really chosen. If not, no translation starts.
    bool chosen = false;
    RunReportingErrors(&m_window, [this, &choice, &chosen] {
        m_window.session().chooseOnlineEngine(choice);
        chosen = true;
    });
    if (chosen)
        translate();
}

// Words the final status. A gloss comes first, whatever the direction; otherwise the languages are
// named only if the source was left to detection.
QString PaneTranslation::doneText(const Direction& chosen, const Direction& taken) const
{
    if (m_window.session().client().lastAnswer() == QLatin1String(kGlossEngineId)) {
        // The offer of a whole translation, pointing at the button beside the panel.
        return tr("A word-by-word gloss; for a translation, click %1.")
            .arg(m_window.controls().btn_services->text().remove(u'&'));
    }
    const QString& done = m_window.texts().TxtTranslateDone;
    if (!IsAutomaticSource(chosen.source))
        return done;
    // The direction found for the text is named before the outcome.
    return QStringLiteral("%1 \u2192 %2  %3")
        .arg(ShownLanguageName(taken.source), ShownLanguageName(taken.target), done);
}
