#pragma once

#include <QList>
#include <QLocale>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QObject;
class QThread;
class QTimer;

// What became of a text given to be read aloud.
struct SpeechAnswer
{
    enum Outcome
    {
        Starting,          // not final: the speech server is being started, the answer follows
        Speaking,          // the server took the text; voice names the voice that reads it
        NoVoice,           // no voice speaks the language
        Busy,              // the server has not answered the text before yet: this one is not sent
        NotAnswering,      // the server did not answer in time: the text is given up
        StillNotAnswering, // the server has not answered since it was given up: nothing is sent
        StartFailed,       // the speech engine could not be started
        SettingsRefused,   // the server refused the voice or its settings
        TextRefused,       // the server could not read the text
        PlaybackFailed,    // the server could not play the sound
    };
    Outcome outcome = Speaking;
    QString voice;
};

// The sentence that tells the user an answer, in the interface language; empty for a text
// being read. language names the text's language as the lists show it.
QString SpeechAnswerText(const SpeechAnswer& answer, const QString& language);

// Reads texts aloud. The window speaks through this seam; the system's speech engine is
// behind SystemSpeaker, and tests put a recording one in its place.
class Speaker
{
public:
    // Called once with a final answer, which Starting may precede.
    using Reply = std::function<void(const SpeechAnswer&)>;

    virtual ~Speaker() = default;
    // Starts reading the text in a voice of the language, ending any reading under way.
    // Never waits for the speech server: the reply comes when it answers.
    virtual void say(const QString& text, const QLocale& language, Reply reply) = 0;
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

class SpeechWorker;

// Qt's speech engine (speech-dispatcher on Linux) on a thread of its own, made at the
// first text: the speech server's library waits for the server's every answer, and a
// server that has lost its sound device may never answer. A text the server does not take
// in time is given up and said to be; until the server answers again, further texts are
// answered at once and not queued behind it. A thread left waiting on a server when this
// object goes is not waited for: it ends (and is deleted) when the server lets it go.
class SystemSpeaker final : public Speaker
{
public:
    // The time the server is given to start (its first text) and to take a text.
    struct Deadlines
    {
        std::chrono::milliseconds start{15'000};
        std::chrono::milliseconds text{1'000};
    };

    SystemSpeaker();
    explicit SystemSpeaker(Deadlines deadlines);
    ~SystemSpeaker() override;

    void say(const QString& text, const QLocale& language, Reply reply) override;
    void stop() override;

private:
    void answered(quint64 id, const SpeechAnswer& answer);
    void giveUp();

    Deadlines m_deadlines;
    std::unique_ptr<QObject> m_context; // on the window's thread: the worker's answers come to it
    QThread* m_thread = nullptr;        // deletes itself when it ends
    SpeechWorker* m_worker = nullptr;   // lives on m_thread
    QTimer* m_deadline = nullptr;
    quint64 m_lastId = 0;
    quint64 m_pending = 0; // the text the server is working on; 0: none
    Reply m_reply;         // its reply, until it is answered or given up
    bool m_started = false;
    bool m_givenUp = false; // m_pending was given up and the server has not answered since
};
