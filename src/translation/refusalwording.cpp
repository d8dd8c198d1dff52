/*
 * Turns a refused request's outcome into one sentence in the interface language and tells whether
 * the online setup is worth offering. The reason picks the sentence; helpers supply the engine's
 * name and the languages' names, which are looked up in the catalogue by code. An outcome without
 * a reason is treated as Failed, whose sentence quotes the service's own text. The exception is
 * worded while it is built, so a later change of the interface language does not reword it.
 */
#include "translation/refusalwording.h"

#include "service/onlineengines.h"
#include "translation/catalogue.h"
#include "translation/onlinesetup.h"

#include <QCoreApplication>

namespace {

// The sentences' context for the translator.
struct Refusal
{
    // Gives the struct a static tr() without QObject. The name here is the context under which
    // translations are looked up, so renaming it loses them.
    Q_DECLARE_TR_FUNCTIONS(Refusal)
};

// The interface language decides which of the catalogue's names the lists show: the
// Chinese translator answers this text with "CName".
bool showsChineseNames()
{
    // Without a translation tr() returns its source text, "EName", so English names are shown;
    // only the exact answer "CName" switches to the Chinese ones.
    return Refusal::tr("EName", "which catalogue name the language lists show: EName or CName") == u"CName";
}

// Compares the shown names, not the codes, so two codes that read the same are listed once, at the
// place of the first.
QString languageList(const QStringList& codes)
{
    QStringList names;
    for (const QString& code : codes) {
        const QString name = ShownLanguageName(code);
        if (!names.contains(name))
            names.append(name);
    }
    return names.join(Refusal::tr(", ", "between the language names of a list"));
}

// How the sentences name the online engine that refused.
QString engineName(const ServiceOutcome& outcome)
{
    if (const QString title = OnlineEngineTitle(outcome.engine, outcome.engineName); !title.isEmpty())
        return title;
    // An engine unknown by its id and without a name is worded as a LibreTranslate-compatible
    // server, with its id in the place of the address. Trimming drops a space left at either end
    // should the id be empty too.
    if (outcome.engineName.isEmpty())
        return OnlineEngineTitle(OnlineEngineTypeOf(OnlineEngineKind::LibreTranslate)->id, outcome.engine).trimmed();
    return outcome.engineName;
}

QString uncovered(const ServiceOutcome& outcome, const QString& source, const QString& target)
{
    const QString from = ShownLanguageName(source);
    const QString to = ShownLanguageName(target);
    const bool words = outcome.wordTargets.contains(target);
    QStringList others = outcome.offlineTargets;
    // The sentence says that texts cannot go into the target, so the target must not reappear
    // among the offers: with offline targets "de" and "fr" and the target "de", only "fr" is
    // listed.
    others.removeAll(target);
    if (others.isEmpty()) {
        return words ? Refusal::tr(
                           "No installed engine translates texts from %1 into %2, and none translates %1 offline; "
                           "single words and phrases can be looked up.")
                           .arg(from, to)
                     : Refusal::tr(
                           "No installed engine translates texts from %1 into %2, and none translates %1 offline.")
                           .arg(from, to);
    }
    return words ? Refusal::tr("No installed engine translates texts from %1 into %2, only single words and phrases; "
                               "texts in %1 can be translated offline into %3.")
                       .arg(from, to, languageList(others))
                 : Refusal::tr(
                       "No installed engine translates texts from %1 into %2; texts in %1 can be translated offline "
                       "into %3.")
                       .arg(from, to, languageList(others));
}

// For sentences that open with the engine's name, which may begin with a small letter. Characters
// without a capital form, such as Chinese ones, stay as they are; an empty string has no first
// character to change.
QString startingWithCapital(QString sentence)
{
    if (!sentence.isEmpty())
        sentence[0] = sentence[0].toUpper();
    return sentence;
}

// The catalogue's name as people write it in a sentence: "Russian", not the list's
// "RUSSIAN"; the two scripts of Chinese by their names.
QString sentenceName(const TTransLan& record, bool chinese)
{
    if (chinese) {
        if (record.LanCode == u"zh-CN")
            return QStringLiteral("简体中文");
        if (record.LanCode == u"zh-TW")
            return QStringLiteral("繁体中文");
        return record.CName;
    }
    if (record.LanCode == u"zh-CN")
        return QStringLiteral("Simplified Chinese");
    if (record.LanCode == u"zh-TW")
        return QStringLiteral("Traditional Chinese");
    if (record.LanCode.isEmpty())
        return QStringLiteral("unknown");
    // Only the first letter of the whole name ends up a capital: "AAA_BBB" becomes "aaa bbb", then
    // "Aaa bbb".
    QString name = record.EName.toLower().replace(u'_', u' ');
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

} // namespace

// Codes must match exactly, letter case included. The interface language is asked on each call, so
// names follow a change of it. An empty code is looked up like the others and reads "unknown" in
// English when the catalogue has a record for it.
QString ShownLanguageName(const QString& code)
{
    const LanguageRecords& records = Catalogue();
    const bool chinese = showsChineseNames();
    // The last record of the code, as the source list selects a detected language.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if ((*it)->LanCode == code)
            return sentenceName(**it, chinese);
    }
    return code;
}

bool OffersOnlineSetup(const ServiceOutcome& outcome)
{
    // An absent reason reads as Failed and offers nothing. The reasons listed are those that
    // another engine or key can cure; passing troubles, such as RateLimited or EngineUnreachable,
    // are left to a retry.
    switch (outcome.refusal.value_or(RefusalReason::Failed)) {
    case RefusalReason::UncoveredDirection:
    case RefusalReason::InvalidKey:
    case RefusalReason::QuotaExhausted:
    case RefusalReason::PairUnsupported:
        return outcome.refusal.has_value();
    default:
        return false;
    }
}

// Each known reason returns its own sentence from the switch; Failed, and a value without a case,
// drop to the general one at the end, the only one that uses serviceText.
QString WordRefusal(const ServiceOutcome& outcome, const QString& sourceCode, const QString& targetCode,
                    const QString& serviceText)
{
    const QString engine = engineName(outcome);
    switch (outcome.refusal.value_or(RefusalReason::Failed)) {
    case RefusalReason::UncoveredDirection:
        return uncovered(outcome, sourceCode, targetCode);
    case RefusalReason::UnknownSource:
        // The empty code stands for the unknown language. "Auto-detect" is fetched from the
        // context "InterfaceTexts", so the sentence uses the wording translated there.
        return Refusal::tr("The source language is %1: choose the language the text is in, or choose %2.")
            .arg(ShownLanguageName(QString()), QCoreApplication::translate("InterfaceTexts", "Auto-detect"));
    case RefusalReason::LanguageMismatch:
        // %1 stands twice and both places take the detected language: Russian detected with Arabic
        // chosen advises choosing Russian.
        return Refusal::tr("The text seems to be in %1, not in %2: choose %1 as the source language, or choose %3.")
            .arg(ShownLanguageName(outcome.detectedLanguage), ShownLanguageName(sourceCode),
                 QCoreApplication::translate("InterfaceTexts", "Auto-detect"));
    case RefusalReason::InvalidKey:
        return startingWithCapital(Refusal::tr("%1 did not accept the API key.").arg(engine));
    case RefusalReason::QuotaExhausted:
        if (outcome.engine == OnlineEngineTypeOf(OnlineEngineKind::MyMemory)->id) {
            // Its free allowance is counted per day and per address; an e-mail raises it.
            return Refusal::tr("MyMemory's free daily allowance is used up (about 5,000 characters a day without "
                               "an e-mail, more with one). It starts again tomorrow; give your e-mail in the "
                               "translation services dialog for a larger one, or choose another engine.");
        }
        return startingWithCapital(Refusal::tr("The quota of %1 is used up.").arg(engine));
    case RefusalReason::RateLimited:
        return startingWithCapital(
            Refusal::tr("%1 has had too many requests for now; try again in a moment.").arg(engine));
    case RefusalReason::PairUnsupported:
        return startingWithCapital(Refusal::tr("%1 does not translate from %2 into %3.")
                                       .arg(engine, ShownLanguageName(sourceCode), ShownLanguageName(targetCode)));
    case RefusalReason::TextTooLong:
        return startingWithCapital(Refusal::tr("The text is too long for %1; translate it in parts.").arg(engine));
    case RefusalReason::EngineUnreachable:
        return startingWithCapital(
            Refusal::tr("%1 cannot be reached; check the network connection and the proxy.").arg(engine));
    case RefusalReason::EngineSilent:
        return startingWithCapital(Refusal::tr("%1 did not answer in time.").arg(engine));
    case RefusalReason::EngineFailed:
        return startingWithCapital(Refusal::tr("%1 could not translate the text.").arg(engine));
    case RefusalReason::Failed:
        break;
    }
    return QCoreApplication::translate("JsonService", "The translation service gave no translation (%1).")
        .arg(serviceText.isEmpty() ? QCoreApplication::translate("JsonService", "the reply holds no translated text")
                                   : serviceText);
}

// The base class is initialised before the members, so WordRefusal reads the arguments while they
// are still whole; the moves empty them only afterwards.
TranslationRefused::TranslationRefused(ServiceOutcome outcome, QString sourceCode, QString targetCode,
                                       QString serviceText)
    : TramlexError(WordRefusal(outcome, sourceCode, targetCode, serviceText)), m_outcome(std::move(outcome)),
      m_sourceCode(std::move(sourceCode)), m_targetCode(std::move(targetCode)), m_serviceText(std::move(serviceText))
{
}

bool TranslationRefused::offersOnlineSetup() const
{
    return OffersOnlineSetup(m_outcome);
}
