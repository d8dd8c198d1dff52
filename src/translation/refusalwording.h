#pragma once

#include "core/errors.h"
#include "service/refusal.h"

#include <QString>

// A translation service's refusal that says why in a form this program reads: the
// message is one sentence in the interface language, worded from the reason.
class TranslationRefused final : public TramlexError
{
public:
    TranslationRefused(ServiceOutcome outcome, QString sourceCode, QString targetCode, QString serviceText);

    const ServiceOutcome& outcome() const { return m_outcome; }
    RefusalReason reason() const { return m_outcome.refusal.value_or(RefusalReason::Failed); }
    const QString& sourceCode() const { return m_sourceCode; }
    const QString& targetCode() const { return m_targetCode; }
    // What the service itself said, in its own words.
    const QString& serviceText() const { return m_serviceText; }
    // Whether setting up an online translation service (or its key) would help.
    bool offersOnlineSetup() const;

private:
    ServiceOutcome m_outcome;
    QString m_sourceCode;
    QString m_targetCode;
    QString m_serviceText;
};

// A refusal as one sentence in the interface language. Reasons this program does not
// know quote the service's own text.
QString WordRefusal(const ServiceOutcome& outcome, const QString& sourceCode, const QString& targetCode,
                    const QString& serviceText);

// Whether setting up an online translation service (or its key) would help.
bool OffersOnlineSetup(const ServiceOutcome& outcome);

// A language as a sentence in the interface language names it: the catalogue's Chinese name,
// or its English name in the case of a sentence ("Russian", "Simplified Chinese", "Arabic"),
// 简体中文 and 繁体中文 for the two scripts; the code
// itself for a language the catalogue lacks.
QString ShownLanguageName(const QString& code);
