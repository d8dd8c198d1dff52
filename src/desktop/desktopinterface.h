#pragma once

#include <QDBusContext>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class TFrm_Main;

// The program's interface on the session bus (its introspection is
// resources/dbus/io.github.tramlex.Tramlex.xml): other programs and scripts show the
// window, have it translate the text selected anywhere, or translate and detect through
// it. One request at a time, shared with the window: a call that arrives while a
// translation runs is answered at once with the Busy error, never queued behind it. Every
// error's message is the sentence the window would show, in the interface language.
class DesktopInterface final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.tramlex.Tramlex")

public:
    explicit DesktopInterface(QObject* parent = nullptr);

    // The window that does the work; until it is set every call is answered Busy.
    void setWindow(TFrm_Main* window);

public Q_SLOTS:
    // Shows, raises and activates the window (from the notification area too).
    void Show();
    // Shows the window, then puts the primary selection (the clipboard when nothing is
    // selected) into the source pane and translates it. Returns before the translation.
    void TranslateSelection();
    // The text translated between two catalogue codes; the panes stay as they are.
    QString Translate(const QString& text, const QString& source, const QString& target);
    // The catalogue code of the text's language.
    QString Detect(const QString& text);

private:
    // False, after answering the caller with the Busy error, when the window cannot take
    // a request now.
    bool available();
    void answerError(const QString& name, const QString& message);
    // Answers the D-Bus call with what the body returns, or with the error it throws,
    // once the method has returned.
    void answerLater(std::function<QString()> body);

    QPointer<TFrm_Main> m_window;
    bool m_pending = false; // a request taken and not yet answered
};
