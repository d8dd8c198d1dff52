#include "shell/speaker.h"

#include "core/errors.h"
#include "languages/languagetable.h"

#include <QCoreApplication>
#include <QTextToSpeech>
#include <QVoice>

namespace {

QString Unavailable(const QString& why)
{
    return QCoreApplication::translate("Speaker", "Reading aloud is not available: %1").arg(why);
}

} // namespace

QLocale SpeechLocale(const QString& lanCode)
{
    // The locale database knows Hebrew, Filipino and Norwegian by other codes than the
    // catalogue's.
    QString code = LocaleCodeFor(lanCode.trimmed().toLower());
    return QLocale(code.replace(QLatin1Char('-'), QLatin1Char('_')));
}

qsizetype ChooseVoice(const QList<VoiceEntry>& voices, const QLocale& language)
{
    if (language.language() == QLocale::C || language.language() == QLocale::AnyLanguage)
        return -1;
    const QString englishName = QLocale::languageToString(language.language());
    const auto score = [&](const VoiceEntry& voice) {
        int points = 0;
        if (voice.locale.language() == language.language()) {
            points = voice.locale.territory() == language.territory() ? 30 : 20;
        } else if (voice.locale.language() == QLocale::C && voice.name.startsWith(englishName)) {
            const QChar after = voice.name.size() > englishName.size() ? voice.name.at(englishName.size()) : QChar();
            if (after.isNull() || after == QLatin1Char(' ') || after == QLatin1Char('+'))
                points = 10;
        }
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
        if (const int points = score(voices.at(i)); points > bestScore) {
            best = i;
            bestScore = points;
        }
    }
    return best;
}

SystemSpeaker::SystemSpeaker(QObject* parent) : m_engine(std::make_unique<QTextToSpeech>(parent))
{
    m_engine->setObjectName(QStringLiteral("Speech1"));
}

SystemSpeaker::~SystemSpeaker() = default;

const QList<VoiceEntry>& SystemSpeaker::voices()
{
    if (!m_listed) {
        const QLocale current = m_engine->locale();
        for (const QLocale& locale : m_engine->availableLocales()) {
            m_engine->setLocale(locale);
            for (const QVoice& voice : m_engine->availableVoices())
                m_voices.append({voice.name(), locale});
        }
        m_engine->setLocale(current);
        m_listed = true;
    }
    return m_voices;
}

bool SystemSpeaker::say(const QString& text, const QLocale& language)
{
    if (m_engine->state() == QTextToSpeech::Error)
        throw TramlexError(Unavailable(m_engine->errorString()));
    const qsizetype chosen = ChooseVoice(voices(), language);
    if (chosen < 0)
        return false;
    m_engine->stop();
    const VoiceEntry& entry = m_voices.at(chosen);
    m_engine->setLocale(entry.locale);
    for (const QVoice& voice : m_engine->availableVoices()) {
        if (voice.name() == entry.name) {
            m_engine->setVoice(voice);
            break;
        }
    }
    m_engine->say(text);
    return true;
}

void SystemSpeaker::stop()
{
    m_engine->stop();
}
