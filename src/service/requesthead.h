#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// How large a request's parts may be.
struct HeadLimits
{
    qint64 maxRequestLineBytes = 0; // without its line end
    qint64 maxHeaderBytes = 0;      // the rest of the head, up to and with its blank line
    qint64 maxBodyBytes = 0;
};

// What the head of one request says, or why the request is refused.
struct RequestHead
{
    enum class Verdict
    {
        Accepted,
        Refused,      // status and reason say why; nothing below is set
        TokenRefused, // well formed, without the program's token; path is set
    };

    Verdict verdict = Verdict::Refused;
    int status = 0;
    QByteArray reason;

    QByteArray method;
    QString path;     // decoded, without the query
    QByteArray query; // raw, percent escapes as sent
    bool http10 = false;
    bool lastRequest = false; // the client wants the connection closed after the reply
    qint64 bodyBytes = 0;
    bool expectsContinue = false; // the client waits for "100 Continue" before its body
};

// Reads the head of one request: its request line, its header lines and the blank line
// that ends them (bare line feeds are taken too). A malformed or too large head is refused
// before the token is looked at; after it, only a request that carries the token (the
// first header of that name counts) has its framing (chunked, Content-Length) checked.
// The query may keep the head's memory: a query of megabytes is not copied.
RequestHead ParseRequestHead(QByteArray head, const HeadLimits& limits, QByteArrayView token);

// Where the head of a request ends in the bytes (just past its blank line), searched from
// the offset on; -1 when it has not all come.
qsizetype HeadEnd(QByteArrayView bytes, qsizetype from);
