#pragma once

#include "languages/direction.h"
#include "translation/catalogue.h"

#include <QComboBox>

#include <optional>

struct InterfaceTexts;

// A list of languages, as wide as its widest entry. Qt's own sizing by contents measures
// every entry, which for some seventy Chinese names loads each of their glyphs from the
// CJK font before the window can paint (2 MiB of the font file read in); this list
// estimates the entries' widths from their characters and measures only those that may be
// the widest. Its popup still widens to fit every entry.
class LanguageList final : public QComboBox
{
    Q_OBJECT

public:
    explicit LanguageList(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void remeasure();

    mutable QSize m_hint; // measured at first need
};

// Source list entries before the first language: the detect entry (the text's language
// found once and selected), two directions, and the automatic entry (the language found
// at each translation, the entry staying selected).
inline constexpr int kDetectEntry = 0;
inline constexpr int kEnToZhEntry = 1;
inline constexpr int kZhToEnEntry = 2;
inline constexpr int kAutoDetectEntry = 3;
inline constexpr int kFirstSourceLanguage = 4;
// Source entry selected by a fill; a fixed index that counts the four leading entries.
inline constexpr int kDefaultSourceEntry = 6;

// Rebuilds both lists from the records: the three special entries then one entry per
// record in the source list, one per record but the unknown one in the target list, the
// same record object behind both. Selects the defaults without raising selection events.
void FillLanguageLists(QComboBox& source, QComboBox& target, const LanguageRecords& records,
                       const InterfaceTexts& texts, bool english);

// The record behind a list entry, or nothing for an entry without one.
const TTransLan* RecordAt(const QComboBox& list, int index);

// The direction the lists ask for: the source "auto" for the Auto-detect entry, the
// languages of the others. Nothing when either list has no language selected (the detect
// entry, a quick direction not yet applied).
std::optional<Direction> ChosenDirection(const QComboBox& source, const QComboBox& target);

// The last source entry from the first language on whose record has exactly this code,
// or -1 when none has.
int LastSourceEntryWithCode(const QComboBox& source, const QString& code);

// The target entry whose record has exactly this code, or -1 when none has.
int TargetEntryWithCode(const QComboBox& target, const QString& code);

// Choosing a direction entry of the source list (English → Chinese, Chinese → English)
// selects that direction's languages in both lists; any other entry changes nothing.
void SelectQuickDirection(QComboBox& source, QComboBox& target, const InterfaceTexts& texts);

// Selects the source entry of the language the service detected (see
// LastSourceEntryWithCode); a code no entry has leaves the list as it is.
void SelectDetectedLanguage(QComboBox& source, const QString& code);

// The entries of both lists that the swap button selects.
struct SwappedEntries
{
    int source = -1;
    int target = -1;

    bool operator==(const SwappedEntries&) const = default;
};

// What the swap button does with the lists as FillLanguageLists built them from these
// records: the target's language becomes the source and the source's the target. Nothing
// when the source entry is no language (the detect entry, a quick direction), is the
// unknown one (no target entry has it), or either entry is out of range.
std::optional<SwappedEntries> SwapLanguageEntries(const LanguageRecords& records, int sourceEntry, int targetEntry);
