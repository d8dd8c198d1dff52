#pragma once

#include "dictionary/dictionary.h"
#include "service/dictionaryentry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What each dictionary format's records say, as an entry in parts: one file a format
// (cedictentry.cpp, ecdictentry.cpp, freedictentry.cpp). Pure functions of the records.

// The most senses an entry shows; a dictionary's long tail is for a dictionary's window.
inline constexpr int kMostSenses = 8;

// A record's field, empty when the record has fewer.
inline QString RecordField(const DictionaryRecord& record, int index)
{
    return index < record.fields.size() ? record.fields.at(index) : QString();
}

// The lines of a field that hold something, without blanks at either end.
inline QStringList FieldLines(const QString& field)
{
    QStringList lines;
    for (const QString& line : field.split(u'\n')) {
        if (const QString trimmed = line.trimmed(); !trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

// Pinyin with tone numbers as CC-CEDICT writes it ("ni3 hao3", "nu:3", "ma5") with tone
// marks ("nǐ hǎo", "nǚ", "ma"); what is not a numbered syllable stays as it is.
QString PinyinWithToneMarks(const QString& numbered);

// Whether a CC-CEDICT sense only points elsewhere or names a surname ("variant of ...",
// "see ...", "surname Li", "CL:..."): a better sense goes before it where there is one.
bool IsCedictReferenceSense(const QString& sense);
// CC-CEDICT: every record filed under the looked-up text; cross references and
// classifiers are written in the script of the source (traditional for zh-TW).
DictionaryEntry CcCedictEntry(const QList<DictionaryRecord>& records, const QString& lookedUp, bool traditional);
// ECDICT's phonetic in IPA characters ("kәm'pju:tә" -> "kəmˈpjuːtə").
QString EcdictPhoneticAsIpa(const QString& phonetic);
// ECDICT: the word's record, and the record of its lemma for an inflected form: the word's
// own senses first, the lemma's after them under its name ("better": 较好的, then good's),
// or alone when the word has none of its own ("went"); the forms name the word's form.
// Line 1 is the first equivalent of the line of the part of speech the word's forms point
// to (a plural: noun; a comparative: adjective; a past: verb), which that line then omits.
DictionaryEntry EcdictEntry(const DictionaryRecord& word, const std::optional<DictionaryRecord>& lemma);
// The same from the records filed under the looked-up text: the row spelt as typed, and
// its lemma's row looked up in the file. Throws DictionaryError.
DictionaryEntry EcdictEntryIn(const DictionaryFile& file, const QList<DictionaryRecord>& records,
                              const QString& lookedUp);
// FreeDict: every record filed under the looked-up text.
DictionaryEntry FreeDictEntry(const QList<DictionaryRecord>& records);
