#include "desktop/desktopinterface.h"

#include "core/errors.h"
#include "desktop/desktopbus.h"
#include "desktop/selectedtext.h"
#include "languages/direction.h"
#include "languages/languagetable.h"
#include "shell/mainwindow.h"
#include "translation/refusalwording.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>

DesktopInterface::DesktopInterface(QObject* parent) : QObject(parent) {}

void DesktopInterface::setWindow(TFrm_Main* window)
{
    m_window = window;
}

void DesktopInterface::answerError(const QString& name, const QString& message)
{
    // A request through the local socket has nobody to answer: the window says it.
    if (calledFromDBus())
        sendErrorReply(name, message);
    else if (m_window)
        m_window->setStatusPanelText(1, message);
}

bool DesktopInterface::available()
{
    if (m_window && !m_pending && !m_window->isTranslating() && !m_window->isModalPending() &&
        !QApplication::activeModalWidget())
        return true;
    answerError(DesktopBus::busyError(),
                tr("Tramlex is busy with another translation or an open dialog; try again once it has finished."));
    return false;
}

void DesktopInterface::Show()
{
    if (m_window)
        m_window->N16Click();
}

void DesktopInterface::TranslateSelection()
{
    Show();
    if (!available())
        return;
    // The call is answered now; the selection is read and translated from the event loop,
    // once the window may read it.
    m_pending = true;
    WhenSelectionReadable(*m_window, [this] {
        m_pending = false;
        if (m_window)
            m_window->TranslateSelection(SelectedText());
    });
}

QString DesktopInterface::Translate(const QString& text, const QString& source, const QString& target)
{
    for (const QString& code : {source, target}) {
        if (!IsCatalogueCode(code) && !(&code == &source && IsAutomaticSource(code))) {
            answerError(DesktopBus::unknownLanguageError(),
                        tr("\u201c%1\u201d is not a language code of Tramlex's language lists.").arg(code));
            return {};
        }
    }
    if (!available() || text.trimmed().isEmpty())
        return {};
    answerLater([this, text, source, target] { return m_window->TranslateText(text, source, target); });
    return {};
}

QString DesktopInterface::Detect(const QString& text)
{
    if (available())
        answerLater([this, text] { return m_window->DetectText(text); });
    return {};
}

void DesktopInterface::answerLater(std::function<QString()> body)
{
    // The bus hands this program one call at a time until a method returns: the work runs
    // from the event loop after it, so that a call arriving meanwhile is answered (Busy).
    if (!calledFromDBus())
        return;
    setDelayedReply(true);
    m_pending = true;
    QTimer::singleShot(0, this, [this, call = message(), bus = connection(), body = std::move(body)] {
        QDBusMessage reply;
        try {
            reply = call.createReply(body());
        } catch (const TranslationRefused& refusal) {
            reply = call.createErrorReply(DesktopBus::refusedError(), refusal.message());
        } catch (const TramlexError& error) {
            reply = call.createErrorReply(DesktopBus::failedError(), error.message());
        } catch (const OperationCancelled&) {
            reply = call.createErrorReply(DesktopBus::failedError(), tr("Tramlex is quitting."));
        } catch (const std::exception& error) {
            reply = call.createErrorReply(DesktopBus::failedError(), QString::fromLocal8Bit(error.what()));
        }
        m_pending = false;
        bus.send(reply);
    });
}
