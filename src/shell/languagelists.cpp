#include "shell/languagelists.h"

#include "shell/interfacetexts.h"

#include <QComboBox>
#include <QSignalBlocker>

void FillLanguageLists(QComboBox& source, QComboBox& target, const LanguageRecords& records,
                       const InterfaceTexts& texts, bool aIsEnglish)
{
    // Only "activated" is the user's choice; the blockers also keep "currentIndexChanged"
    // quiet while the lists are rebuilt.
    const QSignalBlocker blockTarget(target);
    const QSignalBlocker blockSource(source);
    target.clear();
    source.clear();
    source.addItem(texts.TxtDetectLanguage);
    source.addItem(texts.TxtEnToZh);
    source.addItem(texts.TxtZhToEn);
    for (const auto& record : records) {
        const QString shown = aIsEnglish ? record->EName : record->CName;
        const QVariant data = QVariant::fromValue(static_cast<const TTransLan*>(record.get()));
        source.addItem(shown, data);
        if (record->CName != QStringView(kUnknownCName))
            target.addItem(shown, data);
    }
    source.setCurrentIndex(kDefaultSourceEntry < source.count() ? kDefaultSourceEntry : -1);
    target.setCurrentIndex(target.findText(texts.TxtEnglish, Qt::MatchFixedString));
}

const TTransLan* RecordAt(const QComboBox& list, int index)
{
    if (index < 0 || index >= list.count())
        return nullptr;
    return list.itemData(index).value<const TTransLan*>();
}

int LastSourceEntryWithCode(const QComboBox& source, const QString& code)
{
    int found = -1;
    for (int i = kFirstSourceLanguage; i < source.count(); ++i) {
        const TTransLan* record = RecordAt(source, i);
        if (record && record->LanCode == code)
            found = i;
    }
    return found;
}

int TargetEntryWithCode(const QComboBox& target, const QString& code)
{
    for (int i = 0; i < target.count(); ++i) {
        const TTransLan* record = RecordAt(target, i);
        if (record && record->LanCode == code)
            return i;
    }
    return -1;
}

void SelectQuickDirection(QComboBox& source, QComboBox& target, const InterfaceTexts& texts)
{
    const auto select = [&](const QString& from, const QString& into) {
        source.setCurrentIndex(source.findText(from, Qt::MatchFixedString));
        target.setCurrentIndex(target.findText(into, Qt::MatchFixedString));
    };
    if (source.currentIndex() == kEnToZhEntry)
        select(texts.TxtEnglish, texts.TxtChinese);
    else if (source.currentIndex() == kZhToEnEntry)
        select(texts.TxtChinese, texts.TxtEnglish);
}

void SelectDetectedLanguage(QComboBox& source, const QString& code)
{
    if (const int entry = LastSourceEntryWithCode(source, code); entry >= 0)
        source.setCurrentIndex(entry);
}

std::optional<SwappedEntries> SwapLanguageEntries(const LanguageRecords& records, int sourceEntry, int targetEntry)
{
    const auto inTarget = [](const TTransLan& record) { return record.CName != QStringView(kUnknownCName); };
    const qsizetype sourceRecord = sourceEntry - kFirstSourceLanguage;
    if (sourceRecord < 0 || sourceRecord >= qsizetype(records.size()) || !inTarget(*records[sourceRecord]) ||
        targetEntry < 0)
        return std::nullopt;
    // Entries of the target list count the records it shows; the source list shows them all.
    SwappedEntries swapped;
    int shown = 0;
    for (qsizetype i = 0; i < qsizetype(records.size()); ++i) {
        if (!inTarget(*records[i]))
            continue;
        if (i == sourceRecord)
            swapped.target = shown;
        if (shown == targetEntry)
            swapped.source = int(kFirstSourceLanguage + i);
        ++shown;
    }
    if (swapped.source < 0)
        return std::nullopt;
    return swapped;
}
