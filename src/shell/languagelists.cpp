/*
 * Fills the two language lists, reads the user's choice back from them and works out which entries
 * a quick direction, a detected language or a swap selects. FillLanguageLists stores a plain
 * pointer to each record as its entry's data, and RecordAt is the way back from an entry to its
 * record, so the records must outlive the entries. SwapLanguageEntries works from positions alone
 * and needs the same records in the same order as the fill. LanguageList keeps its measured size
 * until its entries, font or style change.
 */
#include "shell/languagelists.h"

#include "shell/interfacetexts.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <cmath>

namespace {

// The width of the text by its characters' advances, taking each character of the wide
// scripts (from U+2E80 on) as wide as "中": CJK fonts draw them all on the same square, so
// only the text's other characters are asked of the font.
qreal EstimatedWidth(const QString& text, const QFontMetricsF& metrics, qreal wide)
{
    qreal width = 0;
    // The loop runs over UTF-16 units, so a character stored as a surrogate pair counts as two
    // wide squares. With a square of 16 and an "A" of 9, "中A" gives 25.
    for (const QChar c : text)
        width += c.unicode() >= 0x2E80 ? wide : metrics.horizontalAdvance(c);
    return width;
}

} // namespace

LanguageList::LanguageList(QWidget* parent) : QComboBox(parent)
{
    QAbstractItemModel* entries = model();
    // Listening to the model catches entry changes even while the box's own signals are blocked,
    // as they are during FillLanguageLists.
    connect(entries, &QAbstractItemModel::rowsInserted, this, &LanguageList::remeasure);
    connect(entries, &QAbstractItemModel::rowsRemoved, this, &LanguageList::remeasure);
    connect(entries, &QAbstractItemModel::modelReset, this, &LanguageList::remeasure);
    connect(entries, &QAbstractItemModel::dataChanged, this, &LanguageList::remeasure);
}

QSize LanguageList::sizeHint() const
{
    if (m_hint.isValid())
        return m_hint;
    // The same measures as QComboBox's, over fewer entries.
    const QFontMetrics metrics = fontMetrics();
    const QFontMetricsF advances(metrics);
    // The line height is rounded up and taken as at least 14: a font height of 17.3 gives 18 + 2 =
    // 20, one of 12 gives 16.
    QSize contents(0, std::max(int(std::ceil(advances.height())), 14) + 2);
    if (count() == 0) {
        contents.setWidth(7 * metrics.horizontalAdvance(QLatin1Char('x')));
    } else {
        // Advances leave out kerning and the glyphs' side bearings, which Qt's measure of the
        // ink counts: every entry within a sixth of a square of the widest estimate is
        // measured.
        const qreal wide = advances.horizontalAdvance(QChar(0x4E2D));
        QList<qreal> estimates;
        for (int i = 0; i < count(); ++i)
            estimates.append(EstimatedWidth(itemText(i), advances, wide));
        const qreal widest = *std::max_element(estimates.cbegin(), estimates.cend());
        for (int i = 0; i < count(); ++i) {
            // With a square of 18 the margin is 3: if the widest estimate is 90, entries estimated
            // at 87 or more are measured. The widest one passes its own test, so at least one
            // entry is measured.
            if (estimates.at(i) >= widest - wide / 6)
                contents.setWidth(std::max(contents.width(), metrics.boundingRect(itemText(i)).width()));
        }
    }
    QStyleOptionComboBox option;
    initStyleOption(&option);
    m_hint = style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this);
    return m_hint;
}

QSize LanguageList::minimumSizeHint() const
{
    // Equal to the size hint, so a layout doesn't squeeze the list below its widest entry.
    return sizeHint();
}

void LanguageList::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        remeasure();
    QComboBox::changeEvent(event);
}

void LanguageList::remeasure()
{
    // An invalid size marks the hint as not measured; updateGeometry then makes the layout ask for
    // it again.
    m_hint = QSize();
    updateGeometry();
}

void FillLanguageLists(QComboBox& source, QComboBox& target, const LanguageRecords& records,
                       const InterfaceTexts& texts, bool english)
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
    source.addItem(texts.autoDetect);
    for (const auto& record : records) {
        const QString shown = english ? record->EName : record->CName;
        // The pointer type must stay exactly the one RecordAt asks for, or the value read back
        // would be null.
        const QVariant data = QVariant::fromValue(static_cast<const TTransLan*>(record.get()));
        source.addItem(shown, data);
        // Leaving the unknown record out shifts the later target entries, so source and target
        // positions don't differ by a constant.
        if (record->CName != QStringView(kUnknownCName))
            target.addItem(shown, data);
    }
    // Entry 6 is the third record (6 - 4 = index 2); with fewer than three records nothing is
    // selected.
    source.setCurrentIndex(kDefaultSourceEntry < source.count() ? kDefaultSourceEntry : -1);
    // Matches the whole text, ignoring case. The texts must be in the language that english names,
    // or nothing is found and the target is left unselected.
    target.setCurrentIndex(target.findText(texts.TxtEnglish, Qt::MatchFixedString));
}

const TTransLan* RecordAt(const QComboBox& list, int index)
{
    if (index < 0 || index >= list.count())
        return nullptr;
    // The four leading source entries carry no data, which reads back as a null pointer.
    return list.itemData(index).value<const TTransLan*>();
}

std::optional<Direction> ChosenDirection(const QComboBox& source, const QComboBox& target)
{
    const TTransLan* targetRecord = RecordAt(target, target.currentIndex());
    const TTransLan* sourceRecord = RecordAt(source, source.currentIndex());
    if (!targetRecord)
        return std::nullopt;
    // Tested before the source record, because the automatic entry has none and would otherwise
    // yield no direction.
    if (source.currentIndex() == kAutoDetectEntry)
        return Direction{QString::fromUtf16(kAutomaticSource), targetRecord->LanCode};
    if (!sourceRecord)
        return std::nullopt;
    return Direction{sourceRecord->LanCode, targetRecord->LanCode};
}

int LastSourceEntryWithCode(const QComboBox& source, const QString& code)
{
    // Scanning on after a match makes the last duplicate win: a code at entries 5 and 9 gives 9.
    // TargetEntryWithCode stops at the first.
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
    // The entry is tested before select moves the source list away from it, and the else keeps the
    // second test from seeing the new selection.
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
    // A leading entry gives a negative index here and is refused below.
    const qsizetype sourceRecord = sourceEntry - kFirstSourceLanguage;
    if (sourceRecord < 0 || sourceRecord >= qsizetype(records.size()) || !inTarget(*records[sourceRecord]) ||
        targetEntry < 0)
        return std::nullopt;
    // Entries of the target list count the records it shows; the source list shows them all.
    SwappedEntries swapped;
    int shown = 0;
    // Example: records A, unknown, B, C with source entry 6 (B) and target entry 2 (C). A, B and C
    // count as shown 0, 1 and 2, so the new target is 1 and the new source 4 + 3 = 7.
    for (qsizetype i = 0; i < qsizetype(records.size()); ++i) {
        if (!inTarget(*records[i]))
            continue;
        if (i == sourceRecord)
            swapped.target = shown;
        if (shown == targetEntry)
            swapped.source = int(kFirstSourceLanguage + i);
        ++shown;
    }
    // Still -1 when the target entry lies beyond the records shown.
    if (swapped.source < 0)
        return std::nullopt;
    return swapped;
}
