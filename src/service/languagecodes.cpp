#include "service/languagecodes.h"

#include <array>

namespace {

// A catalogue language and the codes others give it. Empty columns: the others know it
// by the catalogue's own code (online, locale, detector) or not at all (mode files).
struct LanguageCodes
{
    const char* catalogue;
    // Online servers: the likeliest first.
    std::array<const char*, 3> online{};
    // Another catalogue code whose online codes this one shares.
    const char* onlineAs = nullptr;
    // Mode file names: three letters, older pairs two; then a code that also serves,
    // but less well (rank 1).
    std::array<const char*, 2> apertium{};
    const char* apertiumSecond = nullptr;
    // The detector's code, when it is not the catalogue's.
    const char* detected = nullptr;
    // The locale database's code, when it is not the catalogue's.
    const char* locale = nullptr;
    // What sets it apart from another catalogue language of the same locale language.
    const char* variant = nullptr;
};

// Mode files name languages by their three-letter codes (older pairs by two letters).
// Norwegian is written two ways: Bokmål first. Serbo-Croatian serves Croatian and
// Serbian, best through the variant of each.
constexpr LanguageCodes kLanguages[] = {
    {.catalogue = "ar", .apertium = {"ara", "ar"}},
    {.catalogue = "bg", .apertium = {"bul", "bg"}},
    {.catalogue = "zh", .onlineAs = "zh-CN"},
    {.catalogue = "zh-CN", .online = {"zh", "zh-Hans", "zh-CN"}, .detected = "zh", .variant = "Simplified"},
    {.catalogue = "zh-TW", .online = {"zh-Hant", "zt", "zh-TW"}, .detected = "zh-Hant", .variant = "Traditional"},
    {.catalogue = "ca", .apertium = {"cat", "ca"}},
    {.catalogue = "hr", .apertium = {"hbs_HR", "hrv"}, .apertiumSecond = "hbs", .detected = "bs"},
    {.catalogue = "cs", .apertium = {"ces", "cs"}},
    {.catalogue = "da", .apertium = {"dan", "da"}},
    {.catalogue = "nl", .apertium = {"nld", "nl"}},
    {.catalogue = "en", .apertium = {"eng", "en"}},
    {.catalogue = "tl", .online = {"tl", "fil"}, .apertium = {"tgl", "tl"}, .locale = "fil"},
    {.catalogue = "fi", .apertium = {"fin", "fi"}},
    {.catalogue = "fr", .apertium = {"fra", "fr"}},
    {.catalogue = "de", .apertium = {"deu", "de"}},
    {.catalogue = "el", .apertium = {"ell", "el"}},
    {.catalogue = "iw", .online = {"he", "iw"}, .apertium = {"heb", "he"}, .locale = "he"},
    {.catalogue = "hi", .apertium = {"hin", "hi"}},
    {.catalogue = "id", .apertium = {"ind", "id"}},
    {.catalogue = "it", .apertium = {"ita", "it"}},
    {.catalogue = "ja", .apertium = {"jpn", "ja"}},
    {.catalogue = "ko", .apertium = {"kor", "ko"}},
    {.catalogue = "lv", .apertium = {"lav", "lv"}},
    {.catalogue = "lt", .apertium = {"lit", "lt"}},
    {.catalogue = "no",
     .online = {"nb", "no"},
     .apertium = {"nob", "nor"},
     .apertiumSecond = "nno",
     .detected = "nn",
     .locale = "nb"},
    {.catalogue = "pl", .apertium = {"pol", "pl"}},
    {.catalogue = "pt", .apertium = {"por", "pt"}},
    {.catalogue = "ro", .apertium = {"ron", "ro"}},
    {.catalogue = "ru", .apertium = {"rus", "ru"}},
    {.catalogue = "es", .apertium = {"spa", "es"}},
    {.catalogue = "sr", .apertium = {"hbs_SR", "srp"}, .apertiumSecond = "hbs", .detected = "sr-ME"},
    {.catalogue = "sk", .apertium = {"slk", "sk"}},
    {.catalogue = "sl", .apertium = {"slv", "sl"}},
    {.catalogue = "sv", .apertium = {"swe", "sv"}},
    {.catalogue = "uk", .apertium = {"ukr", "uk"}},
    {.catalogue = "vi", .apertium = {"vie", "vi"}},
};

const LanguageCodes* rowOf(const QString& catalogueCode)
{
    for (const LanguageCodes& row : kLanguages) {
        if (catalogueCode == QLatin1String(row.catalogue))
            return &row;
    }
    return nullptr;
}

bool named(const QString& code, const char* name)
{
    return name && code == QLatin1String(name);
}

} // namespace

QString CatalogueCodeForOnline(const QString& serverCode)
{
    for (const LanguageCodes& row : kLanguages) {
        for (const char* online : row.online) {
            if (named(serverCode, online))
                return QLatin1String(row.catalogue);
        }
    }
    return serverCode;
}

QStringList OnlineCodesFor(const QString& catalogueCode)
{
    const LanguageCodes* row = rowOf(catalogueCode);
    if (row && row->onlineAs)
        row = rowOf(QLatin1String(row->onlineAs));
    QStringList codes;
    if (row) {
        for (const char* online : row->online) {
            if (online)
                codes.append(QLatin1String(online));
        }
    }
    return codes.isEmpty() ? QStringList{catalogueCode} : codes;
}

std::vector<RankedCatalogueCode> CatalogueCodesForApertium(const QString& apertiumCode)
{
    std::vector<RankedCatalogueCode> codes;
    for (const LanguageCodes& row : kLanguages) {
        for (const char* code : row.apertium) {
            if (named(apertiumCode, code))
                codes.push_back({QLatin1String(row.catalogue), 0});
        }
        if (named(apertiumCode, row.apertiumSecond))
            codes.push_back({QLatin1String(row.catalogue), 1});
    }
    return codes;
}

QString CatalogueCodeForDetected(const QString& detectedCode)
{
    for (const LanguageCodes& row : kLanguages) {
        if (named(detectedCode, row.detected))
            return QLatin1String(row.catalogue);
    }
    return detectedCode;
}

QString LocaleCodeFor(const QString& catalogueCode)
{
    const LanguageCodes* row = rowOf(catalogueCode);
    return row && row->locale ? QString::fromLatin1(row->locale) : catalogueCode;
}

QString EnglishVariantOf(const QString& catalogueCode)
{
    const LanguageCodes* row = rowOf(catalogueCode);
    return row && row->variant ? QString::fromLatin1(row->variant) : QString();
}
