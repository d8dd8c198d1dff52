/*
 * Carries a dictionary entry between its shapes: a copy with converted text, JSON and back, and
 * the numbered lines of plain text. The functions keep no state and share only the entry's
 * structure. A new field therefore has to go into toJson and fromJson under the same name, or the
 * round trip loses it, and into converted and RenderDictionaryEntry where it is shown text.
 */
#include "service/dictionaryentry.h"

#include <QJsonArray>

namespace {

QJsonArray stringArray(const QStringList& list)
{
    return QJsonArray::fromStringList(list);
}

QStringList stringList(const QJsonValue& value)
{
    // A missing member, or one that is not an array, gives an empty toArray() and so reads as an
    // empty list; items that are not strings are dropped, not turned into empty lines.
    QStringList list;
    for (const QJsonValue item : value.toArray()) {
        if (item.isString())
            list.append(item.toString());
    }
    return list;
}

// Members that hold nothing are left out of the JSON.
void insertText(QJsonObject& object, QLatin1StringView name, const QString& text)
{
    // Leaving an empty text out loses nothing: fromJson reads a missing member with toString(),
    // which gives an empty string again.
    if (!text.isEmpty())
        object.insert(name, text);
}

} // namespace

DictionaryEntry DictionaryEntry::converted(const std::function<QString(const QString&)>& convert) const
{
    const auto convertAll = [&convert](QStringList list) {
        for (QString& item : list)
            item = convert(item);
        return list;
    };
    // Starting from a full copy keeps what is not converted: the reading and the parts of speech
    // as well as the names. convert also receives empty texts, so it has to accept them.
    DictionaryEntry result = *this;
    result.equivalent = convert(equivalent);
    result.forms = convertAll(forms);
    result.notes = convertAll(notes);
    for (DictionarySenseGroup& group : result.groups) {
        group.heading = convert(group.heading);
        for (DictionarySense& sense : group.senses)
            sense.text = convert(sense.text);
        group.notes = convertAll(group.notes);
    }
    return result;
}

QJsonObject DictionaryEntry::toJson() const
{
    QJsonObject object;
    // Written even when empty, because fromJson returns nothing for an object without a string
    // here.
    object.insert(QLatin1String("headword"), headword);
    insertText(object, QLatin1String("dictionary"), dictionary);
    insertText(object, QLatin1String("equivalent"), equivalent);
    if (!forms.isEmpty())
        object.insert(QLatin1String("forms"), stringArray(forms));
    insertText(object, QLatin1String("reading"), reading);
    if (!notes.isEmpty())
        object.insert(QLatin1String("notes"), stringArray(notes));
    QJsonArray groupArray;
    for (const DictionarySenseGroup& group : groups) {
        QJsonObject groupObject;
        insertText(groupObject, QLatin1String("heading"), group.heading);
        insertText(groupObject, QLatin1String("partOfSpeech"), group.partOfSpeech);
        QJsonArray senses;
        for (const DictionarySense& sense : group.senses) {
            QJsonObject senseObject;
            insertText(senseObject, QLatin1String("partOfSpeech"), sense.partOfSpeech);
            senseObject.insert(QLatin1String("text"), sense.text);
            senses.append(senseObject);
        }
        groupObject.insert(QLatin1String("senses"), senses);
        if (!group.notes.isEmpty())
            groupObject.insert(QLatin1String("notes"), stringArray(group.notes));
        groupArray.append(groupObject);
    }
    object.insert(QLatin1String("groups"), groupArray);
    return object;
}

std::optional<DictionaryEntry> DictionaryEntry::fromJson(const QJsonObject& object)
{
    const QJsonValue headword = object.value(QLatin1String("headword"));
    if (!headword.isString())
        return std::nullopt;
    DictionaryEntry entry;
    entry.headword = headword.toString();
    entry.dictionary = object.value(QLatin1String("dictionary")).toString();
    entry.equivalent = object.value(QLatin1String("equivalent")).toString();
    entry.forms = stringList(object.value(QLatin1String("forms")));
    entry.reading = object.value(QLatin1String("reading")).toString();
    entry.notes = stringList(object.value(QLatin1String("notes")));
    // An element that is not an object becomes a group with empty fields rather than being
    // skipped, unlike the items of a string list.
    for (const QJsonValue groupValue : object.value(QLatin1String("groups")).toArray()) {
        const QJsonObject groupObject = groupValue.toObject();
        DictionarySenseGroup group;
        group.heading = groupObject.value(QLatin1String("heading")).toString();
        group.partOfSpeech = groupObject.value(QLatin1String("partOfSpeech")).toString();
        for (const QJsonValue senseValue : groupObject.value(QLatin1String("senses")).toArray()) {
            const QJsonObject senseObject = senseValue.toObject();
            group.senses.append({senseObject.value(QLatin1String("partOfSpeech")).toString(),
                                 senseObject.value(QLatin1String("text")).toString()});
        }
        group.notes = stringList(groupObject.value(QLatin1String("notes")));
        entry.groups.append(std::move(group));
    }
    return entry;
}

QString RenderDictionaryEntry(const DictionaryEntry& entry)
{
    QStringList lines;
    if (!entry.equivalent.isEmpty())
        lines.append(entry.equivalent);
    lines += entry.forms;
    if (!entry.reading.isEmpty())
        lines.append(entry.reading);
    lines += entry.notes;
    // Declared outside the loop so that the count runs on: groups of two and three senses get 1, 2
    // and then 3, 4, 5.
    int number = 0;
    for (const DictionarySenseGroup& group : entry.groups) {
        if (!group.heading.isEmpty())
            lines.append(group.heading);
        for (const DictionarySense& sense : group.senses) {
            const QString text = sense.partOfSpeech.isEmpty() ? sense.text : sense.partOfSpeech + u' ' + sense.text;
            // The number goes in first and the text last, so a "%1" within the text is not taken
            // for a placeholder. "n." with "苹果" as the first sense gives "1. n. 苹果".
            lines.append(QStringLiteral("%1. %2").arg(++number).arg(text));
        }
        lines += group.notes;
    }
    return lines.join(u'\n');
}
