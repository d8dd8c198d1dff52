#pragma once

#include <QString>

#include <exception>

// An error that ends an operation and reaches the user as an error box. The text is
// already in words a user can read; the error report shows it as it stands.
class TramlexError : public std::exception
{
public:
    explicit TramlexError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The user stopped an answer that was still coming (see WaitStopper): what came is kept.
class AnswerStopped : public std::exception
{
public:
    const char* what() const noexcept override { return "stopped"; }
};

// The wait for a reply was given up because the program is quitting. Nothing to report.
class OperationCancelled : public std::exception
{
public:
    const char* what() const noexcept override { return "cancelled"; }
};
