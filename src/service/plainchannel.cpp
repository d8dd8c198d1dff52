#include "service/plainchannel.h"

#include "service/servicetext.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

QByteArray line(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

QByteArray PlainRequest::toJson() const
{
    QJsonObject object;
    object.insert(QLatin1String("text"), text);
    object.insert(QLatin1String("source"), source);
    object.insert(QLatin1String("target"), target);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<PlainRequest> PlainRequest::fromJson(QByteArrayView body, QString* problem)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        *problem = english("The request is not a JSON object");
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue text = object.value(QLatin1String("text"));
    if (!text.isString()) {
        *problem = english("The text to translate (text) is missing");
        return std::nullopt;
    }
    PlainRequest request{text.toString(), {}, {}};
    for (const auto& [name, code] : {std::pair{"source", &request.source}, std::pair{"target", &request.target}}) {
        const QJsonValue value = object.value(QLatin1String(name));
        if (!value.isUndefined() && !value.isNull() && !value.isString()) {
            *problem = english("The language code %1 is not a string").arg(QLatin1String(name));
            return std::nullopt;
        }
        *code = value.toString();
    }
    return request;
}

QByteArray PlainPartLine(const QString& part)
{
    QJsonObject object;
    object.insert(QLatin1String("part"), part);
    return line(object);
}

QByteArray PlainLastLine(const PlainAnswer& answer)
{
    QJsonObject object;
    object.insert(QLatin1String("done"), true);
    if (answer.detection) {
        QJsonObject detection;
        detection.insert(QLatin1String("language"), answer.detection->language);
        detection.insert(QLatin1String("isReliable"), answer.detection->isReliable);
        detection.insert(QLatin1String("confidence"), answer.detection->confidence);
        object.insert(QLatin1String("detection"), detection);
    } else if (!answer.refusal.isEmpty()) {
        object.insert(QLatin1String("refusal"), answer.refusal);
    } else {
        object.insert(QLatin1String("translation"), answer.translation);
    }
    if (answer.outcome)
        object.insert(QLatin1String("outcome"), answer.outcome->toJson());
    if (answer.entry)
        object.insert(QLatin1String("entry"), answer.entry->toJson());
    return line(object);
}

void PlainAnswerReader::feed(QByteArrayView bytes)
{
    m_pending.append(bytes.data(), bytes.size());
    qsizetype start = 0;
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n', start)) {
        readLine(QByteArrayView(m_pending).sliced(start, end - start));
        start = end + 1;
    }
    m_pending.remove(0, start);
}

void PlainAnswerReader::readLine(QByteArrayView text)
{
    if (text.trimmed().isEmpty())
        return;
    const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray());
    if (!document.isObject() || m_answer.done) {
        m_malformed = true;
        return;
    }
    const QJsonObject object = document.object();
    if (const QJsonValue part = object.value(QLatin1String("part")); part.isString()) {
        m_answer.translation += part.toString();
        return;
    }
    if (!object.value(QLatin1String("done")).toBool()) {
        m_malformed = true;
        return;
    }
    m_answer.done = true;
    if (const QJsonValue translation = object.value(QLatin1String("translation")); translation.isString())
        m_answer.translation = translation.toString();
    m_answer.refusal = object.value(QLatin1String("refusal")).toString();
    if (const QJsonValue outcome = object.value(QLatin1String("outcome")); outcome.isObject())
        m_answer.outcome = ServiceOutcome::fromJson(outcome.toObject());
    if (const QJsonValue entry = object.value(QLatin1String("entry")); entry.isObject())
        m_answer.entry = DictionaryEntry::fromJson(entry.toObject());
    if (const QJsonValue detection = object.value(QLatin1String("detection")); detection.isObject()) {
        const QJsonObject found = detection.toObject();
        m_answer.detection = Detection{found.value(QLatin1String("language")).toString(),
                                       found.value(QLatin1String("isReliable")).toBool(),
                                       found.value(QLatin1String("confidence")).toDouble()};
    }
}
