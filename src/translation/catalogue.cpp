#include "translation/catalogue.h"

#include "languages/languagetable.h"
#include "translation/textutil.h"

std::optional<TTransLan> ParseCatalogueLine(const QString& line)
{
    const QString s = TrimControl(line);
    if (s.isEmpty())
        return std::nullopt;
    const qsizetype e = s.indexOf(u'=') + 1; // 1-based, 0 when absent
    const qsizetype h = s.indexOf(u'#') + 1;
    TTransLan record;
    record.EName = CopyText(s, 1, e - 1);
    record.CName = CopyText(s, e + 1, h - e - 1);
    record.LanCode = TrimControl(CopyText(s, h + 1, kMaxLanCodeLength));
    return record;
}

LanguageRecords ParseCatalogue(const QStringList& lines)
{
    LanguageRecords records;
    records.reserve(lines.size());
    for (const QString& line : lines) {
        auto record = ParseCatalogueLine(line);
        if (!record)
            break;
        records.push_back(std::make_unique<TTransLan>(std::move(*record)));
    }
    return records;
}

const LanguageRecords& Catalogue()
{
    static const LanguageRecords records = ParseCatalogue(CatalogueLines());
    return records;
}

LanguageRecords NewCatalogueRecords()
{
    LanguageRecords records;
    records.reserve(Catalogue().size());
    for (const auto& record : Catalogue())
        records.push_back(std::make_unique<TTransLan>(*record));
    return records;
}

const TTransLan* FindCatalogueCode(const LanguageRecords& records, const QString& code, Qt::CaseSensitivity sensitivity)
{
    if (code.isEmpty())
        return nullptr;
    for (const auto& record : records) {
        if (record->LanCode.compare(code, sensitivity) == 0)
            return record.get();
    }
    return nullptr;
}
