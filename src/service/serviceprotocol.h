#pragma once

#include "service/engines.h"
#include "service/requestcontext.h"
#include "service/servicewire.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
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

// A text translated, or why not: every protocol refuses with the same reason and status,
// and tells the same outcome.
struct TextTranslation
{
    std::optional<QString> text;
    QString reason;
    int status = 400;
    ServiceOutcome outcome;
    std::optional<DictionaryEntry> entry;
};

// One request read once: what it asks for, the engine chosen for its text (a dictionary's
// entry with it when the dictionary holds the word), and so the lane of workers that
// answers it. Reading is quick: no process, no network.
struct PreparedRequest
{
    enum class Protocol
    {
        Json,    // GET of the JSON service
        WebForm, // POST of the web form
        Plain,   // the program's own channel
    };
    enum class Asks
    {
        Nothing, // answered while read (reply): a refusal of the request itself
        Translation,
        Detection,
    };

    Protocol protocol = Protocol::Json;
    Asks asks = Asks::Nothing;
    std::optional<ServiceReply> reply;
    QString text;
    QString source;
    QString target;
    bool automatic = false; // the source was "auto": source and target are the direction taken
    EngineChoice choice;
    std::optional<TextTranslation> settled; // decided in choosing: a refusal, or the text as it is

    // Long work (an offline pipeline, an online engine) never holds up the quick lane.
    RequestLane lane() const;
};

PreparedRequest PrepareServiceRequest(const ServiceRequest& request, const ServiceEngines& engines);
// Lines of an answer sent ahead of its reply (the plain channel's parts, see
// plainchannel.h), each with its line break. Called on the worker thread.
using AnswerLineSink = std::function<void(const QByteArray& line)>;
// The reply, worked out with the engine chosen. Runs on a worker thread; never throws.
// onLine, when given, gets the plain channel's parts as the engine hands them out; the
// reply's body is then the answer's last line alone.
ServiceReply AnswerPreparedRequest(const PreparedRequest& prepared, const ServiceEngines& engines,
                                   const AnswerLineSink& onLine = {});
// Both steps at once.
ServiceReply AnswerServiceRequest(const ServiceRequest& request, const ServiceEngines& engines);

// A refusal of a request that lacks the program's token: 403, JSON or HTML by the path.
ServiceReply TokenRefusal(const QString& path);

// The complete HTTP/1.1 message of a reply.
QByteArray SerializeReply(const ServiceReply& reply, bool closeConnection);
// A reply sent in pieces as they come: its head (chunked), each piece as a chunk, and the
// end after the last one.
QByteArray SerializeStreamHead(const QByteArray& contentType, bool closeConnection);
QByteArray StreamChunk(const QByteArray& bytes);
inline constexpr char kStreamEnd[] = "0\r\n\r\n";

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
