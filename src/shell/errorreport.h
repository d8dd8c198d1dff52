#pragma once

#include <QString>

#include <functional>

class QWidget;

// Shows the error box for an error that ended a handler: caption the window's title.
void ShowErrorReport(QWidget* window, const QString& message);

// Runs the body of an event handler. An error that ends it is shown in the error box and
// goes no further: nothing propagates into Qt's event loop.
void RunReportingErrors(QWidget* window, const std::function<void()>& body) noexcept;

// Runs work whose failure the user is not told of, for the reason its caller gives:
// nothing propagates, and nothing is shown.
void RunIgnoringErrors(const std::function<void()>& body) noexcept;
