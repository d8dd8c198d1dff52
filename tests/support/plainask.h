#pragma once

#include "service/engines.h"
#include "service/plainchannel.h"
#include "service/serviceprotocol.h"

// A translation asked of the service's engines over the plain channel, as the program
// asks it, without a server between: the answer as the program reads it.
inline PlainAnswer AskPlain(const ServiceEngines& engines, const QString& text, const QString& source,
                            const QString& target)
{
    ServiceRequest request;
    request.method = "POST";
    request.path = QLatin1String(kPlainTranslatePath);
    request.body = PlainRequest{text, source, target}.toJson();
    PlainAnswerReader reader;
    reader.feed(AnswerServiceRequest(request, engines).body);
    return reader.answer();
}
