#pragma once

#include "service/engines.h"
#include "service/servicewire.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// Name/value pairs of an application/x-www-form-urlencoded text (a query or a form
// body), "+" read as a blank and every %XX decoded; values are bytes.
using FormFields = QList<QPair<QByteArray, QByteArray>>;
FormFields ParseFormFields(QByteArrayView encoded);
// The first field of that name, its bytes read as UTF-8; nothing when absent.
std::optional<QString> FieldText(const FormFields& fields, QByteArrayView name);

// One request as the service sees it.
struct ServiceRequest
{
    QByteArray method; // "GET", "POST", ...
    QString path;      // decoded path, without the query
    QByteArray query;  // the raw query, percent escapes as sent
    QByteArray body;
};

// One reply, before it is put on the wire.
struct ServiceReply
{
    int status = 200;
    QByteArray reason = "OK";
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers; // beside Content-Type and Content-Length
    QByteArray body;
};

// Answers a request with the engines. Runs on a worker thread; never throws.
ServiceReply AnswerServiceRequest(const ServiceRequest& request, const ServiceEngines& engines);

// A refusal of a request that lacks the program's token: 403, JSON or HTML by the path.
ServiceReply TokenRefusal(const QString& path);

// The complete HTTP/1.1 message of a reply.
QByteArray SerializeReply(const ServiceReply& reply, bool closeConnection);

// Pieces of the replies, for tests and benchmarks.
QString EscapeTranslatedText(const QString& text); // & ' " as the JSON service's clients decode them
QByteArray ResultPage(const QString& translation);
// "Russian (ru)": a catalogue language as the service's reasons name it.
QString LanguageName(const QString& code);
QString UncoveredDirectionReason(const QString& sourceCode, const QString& targetCode);
// The targets of the directions ("SRC|DST") that start from the source language.
QStringList TargetsFrom(const QStringList& directions, const QString& sourceCode);
// A reason as an HTTP reason phrase: one line of Latin-1, other characters as "?".
QByteArray ReasonPhrase(const QString& reason);
