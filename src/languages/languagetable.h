#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

// The catalogue's languages in one table (languagetable.cpp): each row holds a language's
// catalogue line (its English and Chinese names and its catalogue code), its script, and
// the other codes by which it goes: ISO 639-1 and 639-3, the online servers', the offline
// pairs' mode files', the detector's, the locale database's and the online engines' own.
// Each lookup reads its own column. Catalogue codes are compared as written ("zh-CN", not
// "zh-cn") unless a lookup says otherwise.

// The catalogue lines in their stored order, trailing blanks included (the parse of the
// names is the catalogue's, translation/catalogue.h).
QStringList CatalogueLines();
// Whether a code is one of the catalogue's; the empty code of the UNKNOWN row is not.
bool IsCatalogueCode(const QString& code);

// The script a catalogue language is written in: Chinese as zh-CN in simplified and
// zh-TW in traditional characters, "zh" in either (HanScript). AnyScript for a code
// outside the catalogue.
QLocale::Script ScriptOf(const QString& catalogueCode);
// Whether a catalogue code stands for Chinese, in whichever script: zh, zh-CN and zh-TW.
bool IsChinese(const QString& catalogueCode);
// The catalogue codes of Chinese in their catalogue order (zh, zh-CN, zh-TW).
QStringList ChineseCodes();
// The catalogue code of Chinese in a script: zh-CN for simplified, zh-TW for
// traditional, zh for HanScript (either); empty for other scripts.
QString ChineseCodeFor(QLocale::Script script);
// The catalogue code of a language whatever its script: "zh" for zh-CN and zh-TW; any
// other code as it is.
QString LanguageOf(const QString& catalogueCode);

// The catalogue language a code names in any spelling that stands for one language (the
// catalogue's, ISO 639-1, the online servers', the detector's and the locale database's:
// "he", "fil", "nb", "nn", "zh-Hant", ...), letter case aside, as LanguageOf gives it. A
// code the table does not know but with a region or script after a hyphen ("zh-HK"):
// the language of its first part. Other codes in small letters.
QString LanguageForAnyCode(const QString& code);
// Whether the detector takes one language for the other now and then (Norwegian and
// Danish, Serbian and Croatian, Malay and Indonesian, ...). Both codes as
// LanguageForAnyCode gives them; the codes of look-alikes outside the catalogue ("mk",
// "gl", ...) as the detector spells them.
bool DetectorConfuses(const QString& language, const QString& otherLanguage);

// The catalogue's code for a code an online server uses ("he" -> "iw", "zt" ->
// "zh-TW"); other codes pass unchanged.
QString CatalogueCodeForOnline(const QString& serverCode);
// The codes by which an online server may know a catalogue language, the likeliest
// first; "zh" is taken as Simplified Chinese. A language of no other codes: its own.
QStringList OnlineCodesFor(const QString& catalogueCode);

// The codes of the online engines that spell languages their own way; empty when the
// engine lacks the language. Baidu: "jp", "kor", "cht", ... DeepL: sources without a
// variant ("EN", "ZH"), targets with one where it asks for it ("EN-US", "ZH-HANT").
QString BaiduCodeFor(const QString& catalogueCode);
QString DeepLSourceCodeFor(const QString& catalogueCode);
QString DeepLTargetCodeFor(const QString& catalogueCode);
// The ISO 639-1 code of a catalogue language ("iw" -> "he"), Chinese as zh-CN and zh-TW;
// empty for a code outside the catalogue.
QString IsoCodeFor(const QString& catalogueCode);
// The catalogue's code for an ISO 639-3 code, as the FreeDict databases name their
// languages ("deu" -> "de", "heb" -> "iw", "nob" and "nor" -> "no"); empty when the
// catalogue has no such language. Chinese has none: the catalogue's three rows of it
// would share one.
QString CatalogueCodeForIso3(const QString& iso3Code);

// The catalogue languages a language (or variant) code of a mode file's name stands
// for, each with its rank among the codes that give the same catalogue language
// (0 = first choice). Empty when the catalogue has no such language; one code may
// stand for several ("hbs": Croatian and Serbian).
struct RankedCatalogueCode
{
    QString code;
    int rank = 0;
};
std::vector<RankedCatalogueCode> CatalogueCodesForApertium(const QString& apertiumCode);

// The catalogue's code for a language code as the detector spells it: "zh" is
// Simplified Chinese (zh-CN), "zh-Hant" Traditional (zh-TW); Nynorsk counts as
// Norwegian, Montenegrin as Serbian, Bosnian as Croatian. Other codes pass unchanged
// (the detector already spells Hebrew "iw", Norwegian "no" and Filipino "tl").
QString CatalogueCodeForDetected(const QString& detectedCode);

// The code by which the locale database knows a catalogue language ("iw" -> "he",
// "tl" -> "fil", "no" -> "nb"); other codes pass unchanged.
QString LocaleCodeFor(const QString& catalogueCode);
// What sets a catalogue language apart from others of the same locale language, in
// English ("Simplified" for zh-CN); empty for most.
QString EnglishVariantOf(const QString& catalogueCode);
