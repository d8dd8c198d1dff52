#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QPlainTextEdit;
class Speaker;
class TFrm_Main;

// Read aloud and Stop reading in both panes' menus, a button under each pane and a key
// for each (Ctrl+R the source, Ctrl+Shift+R the translation). A pane is read in its list's
// language; a source whose language the list does not say (the detect entry, the unknown
// one) is detected first, as 检测语言 does. The speaker answers when it can; what it
// answers is said in the status bar, in the interface language.
class PaneReader final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaneReader)

public:
    explicit PaneReader(TFrm_Main& window);
    ~PaneReader() override;

    // Reading goes through this speaker from now on; by default the system's speech
    // engine, created at the first reading.
    void setSpeaker(std::unique_ptr<Speaker> speaker);
    // Reads the source pane (true) or the target pane aloud, ending any reading under way.
    void read(bool source);
    void stop();

private:
    // The code of the language the pane's text is in: its list's, else the one detected;
    // empty when the service cannot tell.
    QString languageOf(bool source, const QString& text);
    // The language's name as a sentence names it (see ShownLanguageName).
    QString languageName(const QString& code);

    TFrm_Main& m_window;
    std::unique_ptr<Speaker> m_speaker;
};
