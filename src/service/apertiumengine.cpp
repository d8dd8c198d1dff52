#include "service/apertiumengine.h"

#include "service/apertiumpipeline.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

struct CodeEntry
{
    const char* apertium;
    const char* catalogue;
    int rank;
};

// Apertium names languages by their three-letter codes (older pairs by two letters).
// Norwegian is written two ways: Bokmål first. Serbo-Croatian serves Croatian and
// Serbian, best through the variant of each.
constexpr CodeEntry kCodes[] = {
    {"eng", "en", 0}, {"en", "en", 0},  {"spa", "es", 0}, {"es", "es", 0},     {"cat", "ca", 0},    {"ca", "ca", 0},
    {"por", "pt", 0}, {"pt", "pt", 0},  {"fra", "fr", 0}, {"fr", "fr", 0},     {"ita", "it", 0},    {"it", "it", 0},
    {"ron", "ro", 0}, {"ro", "ro", 0},  {"nob", "no", 0}, {"nor", "no", 0},    {"nno", "no", 1},    {"dan", "da", 0},
    {"da", "da", 0},  {"swe", "sv", 0}, {"sv", "sv", 0},  {"rus", "ru", 0},    {"ru", "ru", 0},     {"ukr", "uk", 0},
    {"uk", "uk", 0},  {"hbs", "hr", 1}, {"hbs", "sr", 1}, {"hbs_HR", "hr", 0}, {"hbs_SR", "sr", 0}, {"hrv", "hr", 0},
    {"srp", "sr", 0}, {"slv", "sl", 0}, {"sl", "sl", 0},  {"bul", "bg", 0},    {"bg", "bg", 0},     {"ces", "cs", 0},
    {"cs", "cs", 0},  {"pol", "pl", 0}, {"pl", "pl", 0},  {"nld", "nl", 0},    {"nl", "nl", 0},     {"deu", "de", 0},
    {"de", "de", 0},  {"fin", "fi", 0}, {"fi", "fi", 0},  {"ell", "el", 0},    {"el", "el", 0},     {"heb", "iw", 0},
    {"he", "iw", 0},  {"hin", "hi", 0}, {"hi", "hi", 0},  {"ind", "id", 0},    {"id", "id", 0},     {"lav", "lv", 0},
    {"lv", "lv", 0},  {"lit", "lt", 0}, {"lt", "lt", 0},  {"slk", "sk", 0},    {"sk", "sk", 0},     {"vie", "vi", 0},
    {"vi", "vi", 0},  {"jpn", "ja", 0}, {"ja", "ja", 0},  {"kor", "ko", 0},    {"ko", "ko", 0},     {"tgl", "tl", 0},
    {"tl", "tl", 0},  {"ara", "ar", 0}, {"ar", "ar", 0},
};

} // namespace

std::vector<ApertiumEngine::CatalogueCode> ApertiumEngine::CatalogueCodesFor(const QString& apertiumCode)
{
    std::vector<CatalogueCode> codes;
    for (const CodeEntry& entry : kCodes) {
        if (apertiumCode == QLatin1String(entry.apertium))
            codes.push_back({QLatin1String(entry.catalogue), entry.rank});
    }
    return codes;
}

ApertiumEngine::ApertiumEngine() : ApertiumEngine(Options{}) {}

ApertiumEngine::ApertiumEngine(Options options) : m_options(std::move(options))
{
    // Mode files are named SOURCE-TARGET.mode, the target perhaps with a variant
    // (eng-hbs_HR); other names (pretransfer-only modes, script conversions) name no
    // pair of catalogue languages and are left out.
    const QDir folder(m_options.modesFolder);
    const QStringList files = folder.entryList({QStringLiteral("*.mode")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& file : files) {
        const QStringList parts = file.chopped(5).split(u'-');
        if (parts.size() != 2)
            continue;
        for (const CatalogueCode& source : CatalogueCodesFor(parts[0])) {
            for (const CatalogueCode& target : CatalogueCodesFor(parts[1])) {
                if (source.code == target.code)
                    continue;
                auto& slot = m_directions[{source.code, target.code}];
                const int rank = source.rank + target.rank;
                if (slot && slot->rank <= rank)
                    continue;
                slot = std::make_unique<Direction>();
                slot->modeFile = folder.filePath(file);
                slot->rank = rank;
            }
        }
    }
}

ApertiumEngine::~ApertiumEngine() = default;

ApertiumEngine::Direction* ApertiumEngine::directionFor(const QString& sourceCode, const QString& targetCode) const
{
    const auto it = m_directions.find({sourceCode, targetCode});
    return it == m_directions.end() ? nullptr : it->second.get();
}

bool ApertiumEngine::Covers(const QString& sourceCode, const QString& targetCode) const
{
    return directionFor(sourceCode, targetCode) != nullptr;
}

QStringList ApertiumEngine::Directions() const
{
    QStringList directions;
    for (const auto& [codes, direction] : m_directions)
        directions.append(codes.first + u'|' + codes.second);
    return directions;
}

QString ApertiumEngine::ModeFileFor(const QString& sourceCode, const QString& targetCode) const
{
    const Direction* direction = directionFor(sourceCode, targetCode);
    return direction ? direction->modeFile : QString();
}

std::vector<pid_t> ApertiumEngine::PipelineProcessIds(const QString& sourceCode, const QString& targetCode)
{
    Direction* direction = directionFor(sourceCode, targetCode);
    if (!direction)
        return {};
    try {
        return pipelineOf(*direction).processIds();
    } catch (const EngineError&) {
        return {};
    }
}

ApertiumPipeline& ApertiumEngine::pipelineOf(Direction& direction)
{
    // A mode file that cannot be read leaves the flag unset: the next request tries again.
    std::call_once(direction.made, [&direction] {
        QFile file(direction.modeFile);
        const QString name = QFileInfo(direction.modeFile).completeBaseName();
        if (!file.open(QIODevice::ReadOnly)) {
            throw EngineError(
                QCoreApplication::translate("Service", "The offline translation %1 cannot be read from %2: %3")
                    .arg(name, direction.modeFile, file.errorString()));
        }
        QString why;
        auto stages = ParseApertiumMode(QString::fromUtf8(file.readAll()), &why);
        if (!stages) {
            throw EngineError(
                QCoreApplication::translate(
                    "Service", "The offline translation %1 cannot be run: its mode file %2 is not understood (%3)")
                    .arg(name, direction.modeFile, why));
        }
        direction.pipeline = std::make_unique<ApertiumPipeline>(name, std::move(*stages));
    });
    return *direction.pipeline;
}

QString ApertiumEngine::Translate(const QString& text, const QString& sourceCode, const QString& targetCode)
{
    Direction* direction = directionFor(sourceCode, targetCode);
    if (!direction)
        throw EngineError(QCoreApplication::translate("Service", "No offline translation is installed for %1 to %2")
                              .arg(sourceCode, targetCode));
    const auto timeout = m_options.baseTimeout + m_options.timeoutPer10kChars * (text.size() / 10000);
    return pipelineOf(*direction).Translate(text, timeout);
}
