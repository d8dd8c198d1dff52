#include "shell/errorreport.h"

#include "core/errors.h"
#include "shell/messageboxes.h"

#include <QCoreApplication>
#include <QWidget>

void ShowErrorReport(QWidget* window, const QString& message)
{
    const QString title = window ? window->window()->windowTitle() : QString();
    MessageBoxes::error(window, title, message);
}

void RunReportingErrors(QWidget* window, const std::function<void()>& body) noexcept
{
    try {
        try {
            body();
        } catch (const TramlexError& e) {
            ShowErrorReport(window, e.message());
        } catch (const OperationCancelled&) {
            // The program is quitting: nothing to tell.
        } catch (const std::exception& e) {
            ShowErrorReport(window, QString::fromLocal8Bit(e.what()));
        } catch (...) {
            ShowErrorReport(window, QCoreApplication::translate("ErrorReport", "An unexpected error occurred."));
        }
    } catch (...) {
        // Showing the report failed as well; the event loop must go on regardless.
    }
}

void RunIgnoringErrors(const std::function<void()>& body) noexcept
{
    try {
        body();
    } catch (...) {
        // Left unsaid, as the caller chose.
    }
}
