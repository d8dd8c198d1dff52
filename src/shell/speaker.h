#pragma once

#include <QList>
#include <QLocale>
#include <QString>

#include <memory>

class QObject;
class QTextToSpeech;

// Reads texts aloud. The window speaks through this seam; the system's speech engine is
// behind SystemSpeaker, and tests put a recording one in its place.
class Speaker
{
public:
    virtual ~Speaker() = default;
    // Starts reading the text in a voice of the language, ending any reading under way.
    // False, saying nothing, when no voice speaks that language. Throws TramlexError when
    // the speech engine cannot be used at all.
    virtual bool say(const QString& text, const QLocale& language) = 0;
    virtual void stop() = 0;
};

// The locale whose voice reads a catalogue code ("zh-TW", "iw", "tl", …).
QLocale SpeechLocale(const QString& lanCode);

// A voice as the engine lists it: its name and its locale (C for a language Qt does not
// know by the engine's code, such as "cmn").
struct VoiceEntry
{
    QString name;
    QLocale locale;
};

// The voice that reads the language best, or -1 when none reads it: the same language
// and territory first, then the language; a voice whose locale Qt did not recognise counts
// when its name starts with the language's English name ("Chinese (Mandarin…)"). Among
// those, a base voice before its variants ("…+Annie"), and Mandarin first for Chinese.
qsizetype ChooseVoice(const QList<VoiceEntry>& voices, const QLocale& language);

// Qt's speech engine (speech-dispatcher on Linux), created when this object is.
class SystemSpeaker final : public Speaker
{
public:
    // The engine is a child of parent, named "Speech1".
    explicit SystemSpeaker(QObject* parent);
    ~SystemSpeaker() override;

    bool say(const QString& text, const QLocale& language) override;
    void stop() override;

private:
    // Every voice of every locale, asked for once: the engine lists voices by locale.
    const QList<VoiceEntry>& voices();

    std::unique_ptr<QTextToSpeech> m_engine;
    QList<VoiceEntry> m_voices;
    bool m_listed = false;
};
