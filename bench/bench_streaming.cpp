// How soon a model's first words reach the window's client: a translation that a model
// server answers, streamed through the built-in service (the plain channel, the service's
// worker, the model server engine), timed from the request to the first part handed to
// the pane, against a client that asks the model server itself, timed to the first byte
// of its answer's body (x_first_byte: above 1.00, what the program's own path adds).
// The model server stands in on 127.0.0.1, in a thread of its own: it sends its first
// words as soon as a request has come and the rest of the answer 30 ms later, as a model
// that writes its answer word by word does.
//
// Run: build/bin/bench_streaming
#include "networkmodule/translationclient.h"
#include "service/builtinservice.h"
#include "service/engines.h"
#include "service/modelserverengine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace Qt::StringLiterals;

QByteArray Chunk(const QByteArray& bytes)
{
    return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
}

QByteArray Delta(const QString& content)
{
    return Chunk(R"(data: {"choices":[{"index":0,"delta":{"content":")" + content.toUtf8() + "\"}}]}\n\n");
}

// A chat completions server that streams each answer in two parts (see above).
class StreamingModelServer final : public QObject
{
public:
    quint16 listen()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
        return m_server.serverPort();
    }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        const QByteArray head = buffer.left(headEnd).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qsizetype length =
            at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        if (buffer.size() < headEnd + 4 + length)
            return;
        buffer.remove(0, headEnd + 4 + length);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n" +
                      Delta(u"Mon"_s));
        socket->flush();
        QTimer::singleShot(30, socket, [socket] {
            socket->write(Delta(u" souris."_s) +
                          Chunk(R"(data: {"choices":[{"index":0,"delta":{},"finish_reason":"stop"}]})"
                                "\n\n") +
                          Chunk("data: [DONE]\n\n") + "0\r\n\r\n");
        });
    }

    QTcpServer m_server{this};
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

struct Setup
{
    Setup() : client(http, http, ServiceSettings{})
    {
        fake.moveToThread(&fakeThread);
        fakeThread.start();
        quint16 port = 0;
        QMetaObject::invokeMethod(
            &fake, [this] { return fake.listen(); }, Qt::BlockingQueuedConnection, &port);
        address = QUrl(u"http://127.0.0.1:%1/v1"_s.arg(port));
        OnlineEngineSettings settings;
        settings.kind = OnlineEngineKind::ModelServer;
        settings.address = address;
        settings.model = u"bench-model"_s;
        settings.timeoutMs = 10000;
        service.engines().setOnlineEngine(std::make_shared<ModelServerEngine>(settings));
        service.start();
        client.useBuiltInService({[this](int) { return service.hostAndPort(); }, service.token()});
    }
    ~Setup()
    {
        fakeThread.quit();
        fakeThread.wait();
    }

    QThread fakeThread;
    StreamingModelServer fake;
    QUrl address;
    BuiltInService service;
    QNetworkAccessManager http;
    TranslationClient client;
};

// From the request to the first part of the translation, through the built-in service.
qint64 FirstPartThroughService(Setup& setup)
{
    QElapsedTimer timer;
    qint64 first = -1;
    AnswerStream stream;
    stream.onPart = [&](const QString&) {
        if (first < 0)
            first = timer.nsecsElapsed();
    };
    timer.start();
    benchmark::DoNotOptimize(setup.client.translate(u"Meine Maus."_s, u"de"_s, u"fr"_s, &stream));
    return first;
}

// From the request to the first byte of the body, asking the model server itself.
qint64 FirstByteFromServer(Setup& setup)
{
    QNetworkRequest request(QUrl(setup.address.toString() + u"/chat/completions"_s));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    const QByteArray body = R"({"model":"bench-model","stream":true,"temperature":0,"messages":[)"
                            R"({"role":"user","content":"Meine Maus."}]})";
    QElapsedTimer timer;
    timer.start();
    qint64 first = -1;
    QNetworkReply* reply = setup.http.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (first < 0 && reply->bytesAvailable() > 0)
            first = timer.nsecsElapsed();
        reply->readAll();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return first;
}

// The model server engine alone, in this thread.
qint64 FirstPartOfEngine(Setup& setup)
{
    QElapsedTimer timer;
    qint64 first = -1;
    timer.start();
    setup.service.engines().onlineEngine()->translate(u"Meine Maus."_s, u"de"_s, u"fr"_s, [&](const QString&) {
        if (first < 0)
            first = timer.nsecsElapsed();
    });
    return first;
}

void BM_FirstStreamedWords(benchmark::State& state)
{
    Setup setup;
    FirstPartThroughService(setup); // the service's worker and connections made once
    FirstByteFromServer(setup);
    qint64 ours = 0;
    qint64 theirs = 0;
    for (auto _ : state) {
        const qint64 part = state.range(0) == 0 ? FirstPartThroughService(setup) : FirstPartOfEngine(setup);
        const qint64 byte = FirstByteFromServer(setup);
        if (part < 0 || byte < 0) {
            state.SkipWithError("no part or no byte came");
            return;
        }
        ours += part;
        theirs += byte;
        state.SetIterationTime(double(part) / 1e9);
    }
    state.counters["x_first_byte"] = double(ours) / double(theirs);
}
BENCHMARK(BM_FirstStreamedWords)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
