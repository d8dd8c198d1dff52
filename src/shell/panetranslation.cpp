#include "shell/panetranslation.h"

#include "ui_mainwindow.h"

#include "core/errors.h"
#include "service/servicewire.h"
#include "settings/inifile.h"
#include "shell/errorreport.h"
#include "shell/languagelists.h"
#include "shell/messageboxes.h"
#include "shell/panetext.h"
#include "shell/waitcursor.h"
#include "translation/networkmodule.h"
#include "translation/onlineenginechoice.h"
#include "translation/refusalwording.h"
#include "translation/textutil.h"
#include "translation/translationsession.h"

#include <QKeyEvent>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTextCursor>
#include <QToolButton>
#include <QUrl>

#include <utility>

using namespace Qt::StringLiterals;

PaneTranslation::PaneTranslation(TFrm_Main& window) : QObject(&window), m_window(window)
{
    m_stop = new QToolButton(window.statusBar());
    m_stop->setObjectName(QStringLiteral("btn_stopAnswer"));
    m_stop->hide();
    window.statusBar()->addPermanentWidget(m_stop);
    connect(m_stop, &QToolButton::clicked, this, [this] { m_stopper.stop(); });
    m_stopper.setControl(m_stop);
    m_stopper.setStopKey([](const QEvent& event) {
        return event.type() == QEvent::KeyPress && static_cast<const QKeyEvent&>(event).key() == Qt::Key_Escape;
    });
    retranslate();
}

void PaneTranslation::retranslate()
{
    m_stop->setText(tr("Stop"));
    m_stop->setToolTip(tr("Stops the answer still coming and keeps what came (Esc)"));
    m_stop->setAccessibleName(tr("Stop the translation"));
}

void PaneTranslation::translate()
{
    Step next;
    RunReportingErrors(&m_window, [this, &next] { next = translateOnce(); });
    // Once this handler has ended and the translation is no longer under way.
    if (next)
        m_window.m_modal.request(std::move(next));
}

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

    const BusyScope busy(m_window.m_busy);
    const WaitCursor wait;
    ui.mm_des->clear();
    m_window.setStatusPanelText(1, texts.TxtTranslating);
    // A translation that fails says so in the panel too, beside its error box.
    auto failed = qScopeGuard(
        [this, &texts] { m_window.setStatusPanelText(1, m_window.withServiceNotice(texts.TxtTranslateFailed)); });
    const std::optional<Direction> chosen = ChosenDirection(*ui.CB_Source, *ui.CB_Des);
    if (!chosen)
        throw TramlexError(tr("Choose a source language and a target language first."));
    QString translation;
    try {
        translation = fetch(text, *chosen);
    } catch (const AnswerStopped&) {
        failed.dismiss();
        m_window.setStatusPanelText(1, tr("Stopped; what came of the answer is kept."));
        return {};
    } catch (const TranslationRefused& refusal) {
        if (!offersNextStep(refusal))
            throw;
        m_window.setStatusPanelText(1, texts.TxtTranslateFailed); // while the box is open too
        return askNextStep(refusal);
    }
    ui.mm_des->clear(); // the whole answer takes the place of its parts
    // A gloss says what it is, in the pane too, where it may be copied from.
    const bool gloss = m_window.session().client().lastAnswer() == QLatin1String(kGlossEngineId);
    if (gloss)
        AppendLine(*ui.mm_des, tr("Word by word, not a translation:"));
    AppendLine(*ui.mm_des, translation);
    m_window.recordTranslation(text, translation);
    // A finished answer shows its beginning (an entry's headword and reading); following
    // the end is for an answer still arriving.
    ScrollToStart(*ui.mm_des);
    failed.dismiss();
    const Direction taken = m_window.session().client().lastDirection();
    m_window.setStatusPanelText(1, m_window.withServiceNotice(doneText(*chosen, taken)));
    return {};
}

QString PaneTranslation::fetch(const QString& text, const Direction& direction)
{
    Ui::TFrm_Main& ui = m_window.controls();
    bool coming = false;
    AnswerStream stream;
    stream.stopper = &m_stopper;
    stream.onPart = [this, &ui, &coming](const QString& part) {
        if (!std::exchange(coming, true))
            m_window.setStatusPanelText(1, tr("The answer is still coming\u2026 (Esc stops it)"));
        QTextCursor end(ui.mm_des->document());
        end.movePosition(QTextCursor::End);
        end.insertText(part);
        if (ui.cb_Scoll->isChecked())
            ScrollToEnd(*ui.mm_des);
    };
    TranslationSession& session = m_window.session();
    m_stop->setVisible(session.usesBuiltInService());
    const auto hide = qScopeGuard([this] { m_stop->hide(); });
    return session.client().translate(text, direction.source, direction.target, &stream);
}

bool PaneTranslation::offersNextStep(const TranslationRefused& refusal) const
{
    if (refusal.reason() == RefusalReason::LanguageMismatch)
        return m_window.controls().CB_Source->currentIndex() != kAutoDetectEntry;
    return refusal.offersOnlineSetup() && m_window.session().usesBuiltInService();
}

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
    QStringList actions;
    const bool noEngine = !m_window.session().onlineEngine().isOnline();
    if (noEngine) {
        const OnlineEngineType& free = *OnlineEngineTypeOf(OnlineEngineKind::MyMemory);
        text += u"\n\n"_s + tr("MyMemory translates without an account: the text is sent to %1, within a free "
                               "daily allowance.")
                                .arg(QUrl(free.documentedAddress).host());
        actions.append(tr("Use MyMemory"));
    }
    actions.append(tr("Set up online translation\u2026"));
    const int chosen = MessageBoxes::errorOfferingChoice(&m_window, m_window.windowTitle(), text, actions);
    if (chosen < 0)
        return {};
    if (noEngine && chosen == 0)
        return [this] { translateWithoutAccount(); };
    return [this] { m_window.btn_servicesClick(); };
}

void PaneTranslation::translateWithAutoDetect()
{
    m_window.controls().CB_Source->setCurrentIndex(kAutoDetectEntry);
    translate();
}

void PaneTranslation::translateWithoutAccount()
{
    bool chosen = false;
    RunReportingErrors(&m_window, [this, &chosen] {
        // With what the file holds for it (an e-mail given once, its address).
        TranslationSession& session = m_window.session();
        const QString engine = OnlineEngineTypeOf(OnlineEngineKind::MyMemory)->id;
        OnlineEngineChoice choice = ReadOnlineEngineValues(IniFile::load(session.settingsPath()), engine).choice;
        choice.engine = engine;
        session.chooseOnlineEngine(choice);
        chosen = true;
    });
    if (chosen)
        translate();
}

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
