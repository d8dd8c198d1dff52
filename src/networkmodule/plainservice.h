#pragma once

#include "service/plainchannel.h"
#include "translation/networkmodule.h"

#include <QString>

class QNetworkAccessManager;

// The program's own channel to its built-in service (service/plainchannel.h): the text
// travels as it is, in a JSON body, whatever its length. Both wait modally, as the other
// services' clients do. A refusal in words this program reads throws TranslationRefused;
// any other failure TramlexError, in the interface language.

// The whole answer: the translation, who gave it, and a dictionary's entry in parts. An
// answer in parts goes to stream as it comes; stopped, AnswerStopped is thrown.
PlainAnswer TranslatePlain(QNetworkAccessManager& http, const QString& host, const PlainRequest& request, int timeoutMs,
                           const AnswerStream* stream = nullptr);

// The language code the service tells for the text, or an empty text when it can tell none.
QString DetectPlain(QNetworkAccessManager& http, const QString& host, const QString& text, int timeoutMs);
