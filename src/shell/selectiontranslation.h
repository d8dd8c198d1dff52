#pragma once

#include <QObject>
#include <QString>

class TFrm_Main;

// Translating a text selected in another program (the desktop-wide shortcut, the session
// bus): the text goes into the source pane as one step that Ctrl+Z undoes, the lists turn
// round when the text is already in the target's language (Chinese and English), and the
// translation runs as 翻译 runs it.
class SelectionTranslation final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SelectionTranslation)

public:
    explicit SelectionTranslation(TFrm_Main& window);

    // Nothing while a request is under way or a box or dialog waits for the user; an
    // empty text is said in the status bar.
    void translate(const QString& text);

private:
    // Selects the direction the text goes in, detecting its language where that decides.
    void chooseDirectionFor(const QString& text);

    TFrm_Main& m_window;
};
