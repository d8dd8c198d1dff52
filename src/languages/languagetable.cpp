#include "languages/languagetable.h"

#include <array>
#include <string_view>

namespace {

// A catalogue language and the codes others give it. Empty columns: the others know it
// by the catalogue's own code (ISO 639-1, online, locale, detector) or not at all.
struct Language
{
    // The catalogue line as stored: English name, "=", Chinese name, "#", code. Fourteen
    // lines end in a blank, which the parse removes.
    const char* line;
    // The script it is written in.
    QLocale::Script script = QLocale::LatinScript;
    // The catalogue code of the same language in any script, for a script of it.
    const char* language = nullptr;
    // ISO 639-1, when it is not the catalogue's code; also the code of the engines that
    // take ISO 639-1 codes (and zh-CN, zh-TW).
    const char* iso1 = nullptr;
    // ISO 639-3: the FreeDict databases' codes, and the mode files' first choice.
    std::array<const char*, 2> iso3{};
    // Mode file names, when they are not the ISO 639-3 codes and then the ISO 639-1 code
    // (older pairs); then a code that also serves, but less well (rank 1).
    std::array<const char*, 2> apertium{};
    const char* apertiumSecond = nullptr;
    // Online servers: the likeliest first.
    std::array<const char*, 3> online{};
    // Another catalogue code whose online and engine codes this one shares.
    const char* onlineAs = nullptr;
    // The detector's code, when it is not the catalogue's.
    const char* detected = nullptr;
    // The locale database's code, when it is not the catalogue's.
    const char* locale = nullptr;
    // What sets it apart from another catalogue language of the same locale language.
    const char* variant = nullptr;
    // The code of the online engines with codes of their own; none: it lacks the language.
    const char* baidu = nullptr;
    const char* deeplSource = nullptr;
    const char* deeplTarget = nullptr; // none: the source code
    // Languages the detector takes it for now and then, as the detector spells them.
    std::array<const char*, 4> confusable{};
};

// The catalogue's 37 lines in their order, the names exactly as the language lists show
// them (row 0 is Arabic: its English name once read AMHARIC beside Arabic's Chinese name
// and code; choices are stored by code, so the name could be mended), row 9 is written
// "Dutch", Hebrew goes by "iw" and Norwegian by "no". Norwegian has two ISO 639-3 codes
// (Bokmål first) and mode files for Nynorsk. Serbo-Croatian serves Croatian and Serbian,
// best through the variant of each.
constexpr Language kLanguages[] = {
    {.line = "ARABIC=阿拉伯语#ar",
     .script = QLocale::ArabicScript,
     .iso3 = {"ara"},
     .baidu = "ara",
     .deeplSource = "AR"},
    {.line = "BULGARIAN=保加利亚语#bg ",
     .script = QLocale::CyrillicScript,
     .iso3 = {"bul"},
     .baidu = "bul",
     .deeplSource = "BG",
     .confusable = {"mk"}},
    {.line = "CHINESE=中文#zh", .script = QLocale::HanScript, .onlineAs = "zh-CN"},
    {.line = "CHINESE_SIMPLIFIED=中文-简体#zh-CN",
     .script = QLocale::SimplifiedHanScript,
     .language = "zh",
     .online = {"zh", "zh-Hans", "zh-CN"},
     .detected = "zh",
     .variant = "Simplified",
     .baidu = "zh",
     .deeplSource = "ZH",
     .deeplTarget = "ZH-HANS"},
    {.line = "CHINESE_TRADITIONAL=中文-中文繁体#zh-TW",
     .script = QLocale::TraditionalHanScript,
     .language = "zh",
     .online = {"zh-Hant", "zt", "zh-TW"},
     .detected = "zh-Hant",
     .variant = "Traditional",
     .baidu = "cht",
     .deeplSource = "ZH",
     .deeplTarget = "ZH-HANT"},
    {.line = "CATALAN=加泰罗尼亚语#ca", .iso3 = {"cat"}, .baidu = "cat", .confusable = {"oc"}},
    {.line = "CROATIAN=克罗地亚语#hr",
     .iso3 = {"hrv"},
     .apertium = {"hbs_HR", "hrv"},
     .apertiumSecond = "hbs",
     .detected = "bs",
     .baidu = "hrv",
     .confusable = {"sr", "bs", "sh", "me"}},
    {.line = "CZECH=捷克语#cs", .iso3 = {"ces"}, .baidu = "cs", .deeplSource = "CS", .confusable = {"sk"}},
    {.line = "DANISH=丹麦语#da", .iso3 = {"dan"}, .baidu = "dan", .deeplSource = "DA", .confusable = {"no", "sv"}},
    {.line = "Dutch=荷兰语#nl", .iso3 = {"nld"}, .baidu = "nl", .deeplSource = "NL", .confusable = {"af"}},
    {.line = "ENGLISH=英语#en", .iso3 = {"eng"}, .baidu = "en", .deeplSource = "EN", .deeplTarget = "EN-US"},
    {.line = "FILIPINO=菲律宾语#tl ", .iso3 = {"tgl"}, .online = {"tl", "fil"}, .locale = "fil", .baidu = "fil"},
    {.line = "FINNISH=芬兰语#fi ", .iso3 = {"fin"}, .baidu = "fin", .deeplSource = "FI"},
    {.line = "FRENCH=法语#fr", .iso3 = {"fra"}, .baidu = "fra", .deeplSource = "FR"},
    {.line = "GERMAN=德语#de ", .iso3 = {"deu"}, .baidu = "de", .deeplSource = "DE"},
    {.line = "GREEK=希腊语#el", .script = QLocale::GreekScript, .iso3 = {"ell"}, .baidu = "el", .deeplSource = "EL"},
    {.line = "HEBREW=希伯来语#iw ",
     .script = QLocale::HebrewScript,
     .iso1 = "he",
     .iso3 = {"heb"},
     .online = {"he", "iw"},
     .locale = "he",
     .baidu = "heb"},
    {.line = "HINDI=北印度语#hi",
     .script = QLocale::DevanagariScript,
     .iso3 = {"hin"},
     .baidu = "hi",
     .confusable = {"mr", "ne"}},
    {.line = "INDONESIAN=印度尼西亚语#id ", .iso3 = {"ind"}, .baidu = "id", .deeplSource = "ID", .confusable = {"ms"}},
    {.line = "ITALIAN=意大利语#it ", .iso3 = {"ita"}, .baidu = "it", .deeplSource = "IT"},
    {.line = "JAPANESE=日语#ja ",
     .script = QLocale::JapaneseScript,
     .iso3 = {"jpn"},
     .baidu = "jp",
     .deeplSource = "JA"},
    {.line = "KOREAN=韩语#ko ", .script = QLocale::KoreanScript, .iso3 = {"kor"}, .baidu = "kor", .deeplSource = "KO"},
    {.line = "LATVIAN=拉脱维亚语#lv", .iso3 = {"lav"}, .baidu = "lav", .deeplSource = "LV"},
    {.line = "LITHUANIAN=立陶宛语#lt", .iso3 = {"lit"}, .baidu = "lit", .deeplSource = "LT"},
    {.line = "NORWEGIAN=挪威语#no ",
     .iso3 = {"nob", "nor"},
     .apertium = {"nob", "nor"},
     .apertiumSecond = "nno",
     .online = {"nb", "no"},
     .detected = "nn",
     .locale = "nb",
     .baidu = "nor",
     .deeplSource = "NB",
     .confusable = {"da", "sv"}},
    {.line = "POLISH=波兰语#pl ", .iso3 = {"pol"}, .baidu = "pl", .deeplSource = "PL"},
    {.line = "PORTUGUESE=葡萄牙语#pt",
     .iso3 = {"por"},
     .baidu = "pt",
     .deeplSource = "PT",
     .deeplTarget = "PT-PT",
     .confusable = {"gl"}},
    {.line = "ROMANIAN=罗马尼亚语#ro ", .iso3 = {"ron"}, .baidu = "rom", .deeplSource = "RO"},
    {.line = "RUSSIAN=俄语#ru ",
     .script = QLocale::CyrillicScript,
     .iso3 = {"rus"},
     .baidu = "ru",
     .deeplSource = "RU",
     .confusable = {"uk", "be"}},
    {.line = "SPANISH=西班牙语#es", .iso3 = {"spa"}, .baidu = "spa", .deeplSource = "ES", .confusable = {"gl"}},
    {.line = "SERBIAN=塞尔维亚语#sr",
     .script = QLocale::CyrillicScript,
     .iso3 = {"srp"},
     .apertium = {"hbs_SR", "srp"},
     .apertiumSecond = "hbs",
     .detected = "sr-ME",
     .baidu = "srp",
     .confusable = {"hr", "bs", "sh", "me"}},
    {.line = "SLOVAK=斯洛伐克语#sk", .iso3 = {"slk"}, .baidu = "sk", .deeplSource = "SK", .confusable = {"cs"}},
    {.line = "SLOVENIAN=斯洛文尼亚语#sl", .iso3 = {"slv"}, .baidu = "slo", .deeplSource = "SL"},
    {.line = "SWEDISH=瑞典语#sv ", .iso3 = {"swe"}, .baidu = "swe", .deeplSource = "SV", .confusable = {"no", "da"}},
    {.line = "UKRAINIAN=乌克兰语#uk",
     .script = QLocale::CyrillicScript,
     .iso3 = {"ukr"},
     .baidu = "ukr",
     .deeplSource = "UK",
     .confusable = {"ru", "be"}},
    {.line = "VIETNAMESE=越南语#vi", .iso3 = {"vie"}, .baidu = "vie"},
    {.line = "UNKNOWN=未知#", .script = QLocale::AnyScript},
};

// The code at the end of a catalogue line: what follows the first "#", without the
// blanks and control characters around it.
constexpr std::string_view codeOf(const Language& row)
{
    const std::string_view line(row.line);
    const std::size_t hash = line.find('#');
    std::string_view code = hash == std::string_view::npos ? std::string_view() : line.substr(hash + 1);
    while (!code.empty() && static_cast<unsigned char>(code.front()) <= ' ')
        code.remove_prefix(1);
    while (!code.empty() && static_cast<unsigned char>(code.back()) <= ' ')
        code.remove_suffix(1);
    return code;
}

constexpr const Language* rowNamed(std::string_view code)
{
    for (const Language& row : kLanguages) {
        if (!code.empty() && codeOf(row) == code)
            return &row;
    }
    return nullptr;
}

// What the lookups rely on: every line has its name, "=" and "#"; every code but the
// last row's is there once; the codes a row names another row by are catalogue codes.
constexpr bool isSound()
{
    const std::size_t rows = std::size(kLanguages);
    for (std::size_t i = 0; i < rows; ++i) {
        const Language& row = kLanguages[i];
        const std::string_view line(row.line);
        const std::size_t equals = line.find('=');
        if (equals == 0 || equals == std::string_view::npos || line.find('#') < equals)
            return false;
        const std::string_view code = codeOf(row);
        if (code.empty() != (i == rows - 1) || (!code.empty() && rowNamed(code) != &row))
            return false;
        if ((row.onlineAs && !rowNamed(row.onlineAs)) || (row.language && !rowNamed(row.language)))
            return false;
    }
    return true;
}
static_assert(std::size(kLanguages) == 37 && isSound());

QLatin1String latin1(std::string_view text)
{
    return QLatin1String(text.data(), static_cast<qsizetype>(text.size()));
}

QString codeOrNone(const char* code)
{
    return code ? QString::fromLatin1(code) : QString();
}

bool named(const QString& code, const char* name, Qt::CaseSensitivity sensitivity = Qt::CaseSensitive)
{
    return name && code.compare(QLatin1String(name), sensitivity) == 0;
}

const Language* rowOf(const QString& catalogueCode)
{
    if (catalogueCode.isEmpty())
        return nullptr;
    for (const Language& row : kLanguages) {
        if (catalogueCode == latin1(codeOf(row)))
            return &row;
    }
    return nullptr;
}

// The row of a catalogue language, "zh" taken as the row it shares its codes with.
const Language* engineRowOf(const QString& catalogueCode)
{
    const Language* row = rowOf(catalogueCode);
    if (row && row->onlineAs)
        row = rowNamed(row->onlineAs);
    return row;
}

bool isHan(QLocale::Script script)
{
    return script == QLocale::HanScript || script == QLocale::SimplifiedHanScript ||
           script == QLocale::TraditionalHanScript;
}

// Whether a code is one of the row's spellings that stand for its language alone.
bool spells(const Language& row, const QString& code)
{
    if (code.compare(latin1(codeOf(row)), Qt::CaseInsensitive) == 0)
        return true;
    for (const char* online : row.online) {
        if (named(code, online, Qt::CaseInsensitive))
            return true;
    }
    return named(code, row.iso1, Qt::CaseInsensitive) || named(code, row.detected, Qt::CaseInsensitive) ||
           named(code, row.locale, Qt::CaseInsensitive);
}

} // namespace

QStringList CatalogueLines()
{
    QStringList lines;
    lines.reserve(qsizetype(std::size(kLanguages)));
    for (const Language& row : kLanguages)
        lines.append(QString::fromUtf8(row.line));
    return lines;
}

bool IsCatalogueCode(const QString& code)
{
    return rowOf(code) != nullptr;
}

QLocale::Script ScriptOf(const QString& catalogueCode)
{
    const Language* row = rowOf(catalogueCode);
    return row ? row->script : QLocale::AnyScript;
}

bool IsChinese(const QString& catalogueCode)
{
    return isHan(ScriptOf(catalogueCode));
}

QStringList ChineseCodes()
{
    QStringList codes;
    for (const Language& row : kLanguages) {
        if (isHan(row.script))
            codes.append(latin1(codeOf(row)));
    }
    return codes;
}

QString ChineseCodeFor(QLocale::Script script)
{
    for (const Language& row : kLanguages) {
        if (isHan(script) && row.script == script)
            return latin1(codeOf(row));
    }
    return QString();
}

QString LanguageOf(const QString& catalogueCode)
{
    const Language* row = rowOf(catalogueCode);
    return row && row->language ? QString::fromLatin1(row->language) : catalogueCode;
}

QString LanguageForAnyCode(const QString& code)
{
    if (code.isEmpty())
        return QString();
    for (const Language& row : kLanguages) {
        if (spells(row, code))
            return LanguageOf(latin1(codeOf(row)));
    }
    if (const qsizetype hyphen = code.indexOf(u'-'); hyphen > 0)
        return LanguageForAnyCode(code.left(hyphen));
    return code.toLower();
}

bool DetectorConfuses(const QString& language, const QString& otherLanguage)
{
    const QString one = LanguageForAnyCode(language);
    const QString other = LanguageForAnyCode(otherLanguage);
    if (one.isEmpty() || other.isEmpty())
        return false;
    const auto inGroup = [](const Language& row, const QString& code) {
        if (code == latin1(codeOf(row)))
            return true;
        for (const char* confusable : row.confusable) {
            if (named(code, confusable))
                return true;
        }
        return false;
    };
    for (const Language& row : kLanguages) {
        if (inGroup(row, one) && inGroup(row, other))
            return true;
    }
    return false;
}

QString CatalogueCodeForOnline(const QString& serverCode)
{
    for (const Language& row : kLanguages) {
        for (const char* online : row.online) {
            if (named(serverCode, online))
                return latin1(codeOf(row));
        }
    }
    return serverCode;
}

QStringList OnlineCodesFor(const QString& catalogueCode)
{
    QStringList codes;
    if (const Language* row = engineRowOf(catalogueCode)) {
        for (const char* online : row->online) {
            if (online)
                codes.append(QLatin1String(online));
        }
    }
    return codes.isEmpty() ? QStringList{catalogueCode} : codes;
}

QString BaiduCodeFor(const QString& catalogueCode)
{
    const Language* row = engineRowOf(catalogueCode);
    return row ? codeOrNone(row->baidu) : QString();
}

QString DeepLSourceCodeFor(const QString& catalogueCode)
{
    const Language* row = engineRowOf(catalogueCode);
    return row ? codeOrNone(row->deeplSource) : QString();
}

QString DeepLTargetCodeFor(const QString& catalogueCode)
{
    const Language* row = engineRowOf(catalogueCode);
    return row ? codeOrNone(row->deeplTarget ? row->deeplTarget : row->deeplSource) : QString();
}

QString IsoCodeFor(const QString& catalogueCode)
{
    const Language* row = engineRowOf(catalogueCode);
    if (!row)
        return QString();
    return row->iso1 ? QString::fromLatin1(row->iso1) : QString(latin1(codeOf(*row)));
}

QString CatalogueCodeForIso3(const QString& iso3Code)
{
    for (const Language& row : kLanguages) {
        for (const char* code : row.iso3) {
            if (named(iso3Code, code))
                return latin1(codeOf(row));
        }
    }
    return QString();
}

std::vector<RankedCatalogueCode> CatalogueCodesForApertium(const QString& apertiumCode)
{
    std::vector<RankedCatalogueCode> codes;
    for (const Language& row : kLanguages) {
        const QString code = latin1(codeOf(row));
        if (row.apertium[0]) {
            for (const char* name : row.apertium) {
                if (named(apertiumCode, name))
                    codes.push_back({code, 0});
            }
        } else if (row.iso3[0]) {
            // The three letters, or the two of older pairs.
            if (named(apertiumCode, row.iso3[0]) || named(apertiumCode, row.iso3[1]) ||
                apertiumCode == (row.iso1 ? QLatin1String(row.iso1) : latin1(codeOf(row))))
                codes.push_back({code, 0});
        }
        if (named(apertiumCode, row.apertiumSecond))
            codes.push_back({code, 1});
    }
    return codes;
}

QString CatalogueCodeForDetected(const QString& detectedCode)
{
    for (const Language& row : kLanguages) {
        if (named(detectedCode, row.detected))
            return latin1(codeOf(row));
    }
    return detectedCode;
}

QString LocaleCodeFor(const QString& catalogueCode)
{
    const Language* row = rowOf(catalogueCode);
    return row && row->locale ? QString::fromLatin1(row->locale) : catalogueCode;
}

QString EnglishVariantOf(const QString& catalogueCode)
{
    const Language* row = rowOf(catalogueCode);
    return row && row->variant ? QString::fromLatin1(row->variant) : QString();
}
