#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// One language of the catalogue.
class TTransLan
{
public:
    QString EName;   // English name as written in the catalogue
    QString CName;   // Chinese name
    QString LanCode; // code sent to the services; empty for the UNKNOWN row
};
Q_DECLARE_METATYPE(const TTransLan*)

using LanguageRecords = std::vector<std::unique_ptr<TTransLan>>;

// Parses one catalogue line "EName=CName#code". Returns nothing for a line that is blank
// after trimming: such a line ends the catalogue.
std::optional<TTransLan> ParseCatalogueLine(const QString& line);

// Parses lines up to the first blank one, a new record for each.
LanguageRecords ParseCatalogue(const QStringList& lines);

// The catalogue's records, parsed once for every reader from the lines of the language
// table (CatalogueLines(), languages/languagetable.h).
const LanguageRecords& Catalogue();
// A new record for each of the catalogue's: each fill of the language lists has records
// of its own.
LanguageRecords NewCatalogueRecords();

// The first record with this code (letter case as asked), or nothing; the empty code of the
// UNKNOWN row is never found.
const TTransLan* FindCatalogueCode(const LanguageRecords& records, const QString& code,
                                   Qt::CaseSensitivity sensitivity = Qt::CaseSensitive);

// The Chinese name of the row that goes into the source list only.
inline constexpr char16_t kUnknownCName[] = u"未知";

// Longest language code kept from a catalogue line.
inline constexpr qsizetype kMaxLanCodeLength = 100;
