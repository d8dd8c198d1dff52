/*
 * Reads text aloud through Qt's text-to-speech engine on a thread of its own, so that a slow or
 * hanging speech server does not hold up the caller. SystemSpeaker queues a numbered request to
 * the worker, which starts the engine if need be, picks the voice by score and signals its answer
 * back under the same number. One request may be pending at a time, and a single-shot timer limits
 * how long its caller waits for news. The pending number, the reply and the flags belong to the
 * speaker's thread, the engine and voice list to the speech thread, so no lock is needed.
 */
#include "shell/speaker.h"

#include "languages/languagetable.h"

#include <QCoreApplication>
#include <QTextToSpeech>
#include <QThread>
#include <QTimer>
#include <QVoice>

// The speech engine and its voices, touched only on the speech thread.
class SpeechWorker final : public QObject
{
    Q_OBJECT

public:
    // Runs on the speech thread: starts the engine if it has none (or a broken one), then
    // reads the text.
    void say(quint64 id, const QString& text, const QLocale& language) { Q_EMIT answered(id, speak(text, language)); }
    void stop()
    {
        if (m_engine)
            m_engine->stop();
    }

Q_SIGNALS:
    void answered(quint64 id, const SpeechAnswer& answer);

private:
    static SpeechAnswer Failure(QTextToSpeech::ErrorReason reason)
    {
        switch (reason) {
        case QTextToSpeech::ErrorReason::Configuration:
            return {SpeechAnswer::SettingsRefused, {}};
        case QTextToSpeech::ErrorReason::Input:
            return {SpeechAnswer::TextRefused, {}};
        case QTextToSpeech::ErrorReason::Playback:
            return {SpeechAnswer::PlaybackFailed, {}};
        // These share the answer StartFailed, which also makes SystemSpeaker treat the next
        // request as a first start.
        case QTextToSpeech::ErrorReason::NoError:
        case QTextToSpeech::ErrorReason::Initialization:
            break;
        }
        return {SpeechAnswer::StartFailed, {}};
    }

    SpeechAnswer speak(const QString& text, const QLocale& language)
    {
        // An engine that failed (a server that went away, say) is made anew.
        if (!m_engine || m_engine->state() == QTextToSpeech::Error) {
            m_engine = std::make_unique<QTextToSpeech>();
            // The list belongs to the engine just replaced. If the new one fails as well it stays
            // in the error state, so the next request tries again.
            m_voices.clear();
            if (m_engine->state() == QTextToSpeech::Error)
                return Failure(m_engine->errorReason());
            // The engine lists voices by locale.
            for (const QLocale& locale : m_engine->availableLocales()) {
                // availableVoices() lists the voices of the current locale only, so the locale has
                // to be set first.
                m_engine->setLocale(locale);
                for (const QVoice& voice : m_engine->availableVoices())
                    m_voices.append({voice.name(), locale});
            }
        }
        const qsizetype chosen = ChooseVoice(m_voices, language);
        // Returns before stop(): when no voice fits, a text already being read goes on.
        if (chosen < 0)
            return {SpeechAnswer::NoVoice, {}};
        m_engine->stop();
        const VoiceEntry& entry = m_voices.at(chosen);
        // The listing above or an earlier text may have left another locale set, and the voice is
        // looked up by name among this locale's voices.
        m_engine->setLocale(entry.locale);
        for (const QVoice& voice : m_engine->availableVoices()) {
            if (voice.name() == entry.name) {
                m_engine->setVoice(voice);
                break;
            }
        }
        m_engine->say(text);
        // The state is read right after say(), so Speaking means the engine took the text, not
        // that it has finished reading it.
        if (m_engine->state() == QTextToSpeech::Error)
            return Failure(m_engine->errorReason());
        return {SpeechAnswer::Speaking, entry.name};
    }

    std::unique_ptr<QTextToSpeech> m_engine;
    QList<VoiceEntry> m_voices;
};

QString SpeechAnswerText(const SpeechAnswer& answer, const QString& language)
{
    switch (answer.outcome) {
    case SpeechAnswer::Speaking:
        return {};
    case SpeechAnswer::Starting:
        return QCoreApplication::translate("Speaker", "Starting the speech server…");
    case SpeechAnswer::NoVoice:
        return QCoreApplication::translate("Speaker", "There is no voice to read %1 aloud").arg(language);
    case SpeechAnswer::Busy:
        return QCoreApplication::translate(
            "Speaker", "The speech server has not yet answered the text before; try again in a moment");
    case SpeechAnswer::NotAnswering:
        return QCoreApplication::translate("Speaker", "The speech server does not answer: reading aloud was given up");
    case SpeechAnswer::StillNotAnswering:
        return QCoreApplication::translate("Speaker",
                                           "The speech server still does not answer: nothing was read aloud");
    case SpeechAnswer::StartFailed:
        return QCoreApplication::translate("Speaker",
                                           "Reading aloud is not available: the speech server could not be started");
    case SpeechAnswer::SettingsRefused:
        return QCoreApplication::translate("Speaker", "The speech server refused the voice for %1").arg(language);
    case SpeechAnswer::TextRefused:
        return QCoreApplication::translate("Speaker", "The speech server could not read this text");
    case SpeechAnswer::PlaybackFailed:
        return QCoreApplication::translate("Speaker",
                                           "The speech server could not play the sound: is there a sound device?");
    }
    return {};
}

QLocale SpeechLocale(const QString& lanCode)
{
    // The locale database knows Hebrew, Filipino and Norwegian by other codes than the
    // catalogue's.
    QString code = LocaleCodeFor(lanCode.trimmed().toLower());
    // A name QLocale does not know gives the C locale, for which ChooseVoice finds no voice.
    return QLocale(code.replace(QLatin1Char('-'), QLatin1Char('_')));
}

qsizetype ChooseVoice(const QList<VoiceEntry>& voices, const QLocale& language)
{
    // Voices that carry only a name have the C locale too; without this check they would count as
    // an exact match.
    if (language.language() == QLocale::C || language.language() == QLocale::AnyLanguage)
        return -1;
    const QString englishName = QLocale::languageToString(language.language());
    // Same language and territory gives 30, same language 20, a C-locale voice named after the
    // language 10. The extras add at most 7, so they decide only within a step: for German in
    // Germany, a de_DE voice with "+" in its name (30) still beats a plain de_AT one (22).
    const auto score = [&](const VoiceEntry& voice) {
        int points = 0;
        if (voice.locale.language() == language.language()) {
            points = voice.locale.territory() == language.territory() ? 30 : 20;
        } else if (voice.locale.language() == QLocale::C && voice.name.startsWith(englishName)) {
            // The language's name must end there or be followed by a space or "+", so that a
            // longer word beginning alike does not match. "Chinese (Mandarin)" passes and scores
            // 10 + 2 + 5 = 17 for Chinese.
            const QChar after = voice.name.size() > englishName.size() ? voice.name.at(englishName.size()) : QChar();
            if (after.isNull() || after == QLatin1Char(' ') || after == QLatin1Char('+'))
                points = 10;
        }
        // Without this, a voice of an unrelated language would get the 2 points below and be
        // chosen.
        if (points == 0)
            return 0;
        if (!voice.name.contains(QLatin1Char('+')))
            points += 2;
        if (language.language() == QLocale::Chinese && voice.name.contains(QLatin1String("Mandarin")))
            points += 5;
        return points;
    };
    qsizetype best = -1;
    int bestScore = 0;
    for (qsizetype i = 0; i < voices.size(); ++i) {
        // Strictly greater: the first of equal voices wins, and with no score above 0 the result
        // stays -1.
        if (const int points = score(voices.at(i)); points > bestScore) {
            best = i;
            bestScore = points;
        }
    }
    return best;
}

SystemSpeaker::SystemSpeaker() : SystemSpeaker(Deadlines{}) {}

SystemSpeaker::SystemSpeaker(Deadlines deadlines)
    : m_deadlines(deadlines), m_context(std::make_unique<QObject>()), m_thread(new QThread), m_worker(new SpeechWorker),
      m_deadline(new QTimer(m_context.get()))
{
    m_thread->setObjectName(QStringLiteral("speech"));
    m_worker->moveToThread(m_thread);
    // The worker, and the engine it owns, must be deleted on the speech thread, where they live.
    QObject::connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    QObject::connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    // With the context object as receiver the answer is queued to the speaker's thread, and
    // destroying that object cuts the connection.
    QObject::connect(m_worker, &SpeechWorker::answered, m_context.get(),
                     [this](quint64 id, const SpeechAnswer& answer) { answered(id, answer); });
    m_deadline->setSingleShot(true);
    QObject::connect(m_deadline, &QTimer::timeout, m_context.get(), [this] { giveUp(); });
    m_thread->start();
}

SystemSpeaker::~SystemSpeaker()
{
    m_context.reset(); // the worker's answers no longer come here
    if (m_pending) {
        // The server holds the worker: the thread ends, and deletes itself, once it is let go.
        m_thread->quit();
        return;
    }
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->stop(); });
    m_thread->quit();
    // Deleting a QThread that still runs aborts the program, so it is deleted here only once it
    // has ended. After half a second without that, the deleteLater connection is left to do it.
    if (m_thread->wait(std::chrono::milliseconds(500)))
        delete m_thread; // its worker was deleted on it as it ended
}

void SystemSpeaker::say(const QString& text, const QLocale& language, Reply reply)
{
    // The worker may be stuck inside the engine, so a further text is turned down at once instead
    // of queueing behind it.
    if (m_pending) {
        reply({m_givenUp ? SpeechAnswer::StillNotAnswering : SpeechAnswer::Busy, {}});
        return;
    }
    m_pending = ++m_lastId;
    m_reply = std::move(reply);
    m_deadline->start(m_started ? m_deadlines.text : m_deadlines.start);
    QMetaObject::invokeMethod(m_worker,
                              [worker = m_worker, id = m_pending, text, language] { worker->say(id, text, language); });
    // Comes before the real answer, which is queued to this thread; a first request can thus get
    // two replies.
    if (!m_started)
        m_reply({SpeechAnswer::Starting, {}});
}

void SystemSpeaker::stop()
{
    // While a request is pending nothing is sent, so this does not cancel a text still unanswered.
    if (!m_pending)
        QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->stop(); });
}

void SystemSpeaker::answered(quint64 id, const SpeechAnswer& answer)
{
    if (id != m_pending)
        return;
    m_pending = 0;
    m_deadline->stop();
    // Other failures, such as NoVoice, still show that the server answers, so the next text gets
    // the ordinary deadline.
    m_started = answer.outcome != SpeechAnswer::StartFailed;
    const bool givenUp = std::exchange(m_givenUp, false);
    // The reply is moved out and called last, with the state already reset, so it may itself call
    // say(). A late answer after giving up only frees the speaker.
    if (const Reply reply = std::exchange(m_reply, {}); reply && !givenUp)
        reply(answer);
}

void SystemSpeaker::giveUp()
{
    if (!m_pending || m_givenUp)
        return;
    // m_pending stays set because the worker is still occupied; until its answer comes, say()
    // replies StillNotAnswering.
    m_givenUp = true;
    if (const Reply reply = std::exchange(m_reply, {}))
        reply({SpeechAnswer::NotAnswering, {}});
}

#include "speaker.moc"
