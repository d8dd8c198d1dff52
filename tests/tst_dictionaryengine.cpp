// The dictionary engine with small in-memory dictionaries of each source's shape:
// which texts it takes, what the target pane shows, detection of a lone word.
#include "plainask.h"
#include "testenv.h"

#include "networkmodule/serviceaccess.h"
#include "networkmodule/urlencode.h"
#include "service/builtinservice.h"
#include "service/dictionaryengine.h"
#include "service/dictionaryformats.h"
#include "service/engines.h"
#include "service/openccengine.h"
#include "service/plainchannel.h"
#include "service/serviceprotocol.h"

#include <QDir>
#include <QEventLoop>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// A dictionary held in memory, filed by a key like the converted files' (case folded,
// blanks simplified). Broken: every lookup throws as a truncated file does.
class FakeDictionary final : public DictionaryFile
{
public:
    // The arguments come in by value and the strings are moved into place. The four values are
    // fixed from here on, while records are added afterwards with add().
    FakeDictionary(DictionarySource source, QString from, QString to, QString name)
        : m_source(source), m_from(std::move(from)), m_to(std::move(to)), m_name(std::move(name))
    {
    }
    // Filed under each of the keys (CC-CEDICT: both scripts).
    FakeDictionary& add(const QStringList& keys, const QStringList& fields)
    {
        // A word written alike in both scripts gives the same key twice: 你好 comes with the keys 你好
        // and 你好. The second pass finds the record just filed and skips it, so a lookup returns
        // one record and not two.
        for (const QString& key : keys) {
            // Only the last record under the key is compared, which is enough for the two keys of
            // one call. The two readings of 打 differ in their fields, so both stay. value() asks
            // without creating an entry, and back() is reached only when the list is not empty.
            if (!m_records.value(keyOf(key)).isEmpty() && m_records[keyOf(key)].back().fields == fields)
                continue;
            m_records[keyOf(key)].append(DictionaryRecord{fields});
        }
        return *this;
    }
    // A plain bool, so it is set before the dictionary is handed to a service and left alone
    // afterwards. From then on both lookup() and contains() throw.
    bool broken = false;
    // Mutable because the const methods count in it, atomic because lookups may come from several
    // threads. A call is counted before it can throw, so failed ones count too.
    mutable std::atomic<int> reads{0}; // lookups and contains

    DictionarySource source() const override { return m_source; }
    QString sourceLanguage() const override { return m_from; }
    QString targetLanguage() const override { return m_to; }
    QString name() const override { return m_name; }
    QList<DictionaryRecord> lookup(const QString& text, qsizetype maxRecords) const override
    {
        ++reads;
        failIfBroken();
        // An unknown key gives an empty list. A negative maxRecords becomes -1, which mid() takes
        // as everything to the end; 1 gives the first record in the order of adding.
        return m_records.value(keyOf(text)).mid(0, maxRecords < 0 ? -1 : maxRecords);
    }
    bool contains(const QString& text) const override
    {
        // Counted in the same counter as a lookup, so asking contains() and then lookup() for one
        // word shows as two reads.
        ++reads;
        failIfBroken();
        return m_records.contains(keyOf(text));
    }

private:
    // Used both for filing and for asking, so the two sides agree: "give  up" with two blanks
    // becomes "give up" and finds its record. Full-width letters stay full-width here, unlike in
    // DictionaryKey.
    static QString keyOf(const QString& text) { return text.toCaseFolded().simplified(); }
    void failIfBroken() const
    {
        // The path is made up from the name, and no file is touched. For CC-CEDICT the text names
        // /data/CC-CEDICT.idx, which brokenDictionaryIsRefusedInWords compares word for word.
        if (broken)
            throw DictionaryError(QStringLiteral("The dictionary file /data/%1.idx is truncated").arg(m_name));
    }

    DictionarySource m_source;
    QString m_from;
    QString m_to;
    QString m_name;
    // The records of one key keep the order in which they were added, as the entries of a
    // converted file do.
    QHash<QString, QList<DictionaryRecord>> m_records;
};

// A record has six fields in this order: traditional, simplified, pinyin, senses, classifiers,
// variants. Senses and classifiers are separated by line feeds within their field. Each call
// builds a new dictionary, so a test may break one or reset its counter without touching another.
std::shared_ptr<FakeDictionary> cedict()
{
    auto d = std::make_shared<FakeDictionary>(DictionarySource::CcCedict, "zh-CN", "en", "CC-CEDICT");
    auto entry = [&d](const QString& traditional, const QString& simplified, const QString& pinyin,
                      const QString& senses, const QString& classifiers = {}, const QString& variants = {}) {
        // Filed under both scripts, so 翻譯 and 翻译 lead to the same record.
        d->add({traditional, simplified}, {traditional, simplified, pinyin, senses, classifiers, variants});
    };
    entry("你好", "你好", "ni3 hao3", "hello; hi");
    entry("翻譯", "翻译", "fan1 yi4", "to translate; to interpret\ntranslator; interpreter");
    // This reading is filed before da3, yet the expected pane begins with dǎ. The order of the
    // records is therefore not simply the order shown.
    entry("打", "打", "da2", "dozen (loanword)");
    // Nine senses: the first becomes the top line and the other eight are numbered. That uses up
    // the limit of eight, so the dozen of the reading above finds no room.
    entry("打", "打", "da3",
          "to beat; to strike; to hit; to break\nto type\nto mix up\nto build\nto fight; to attack\n"
          "to play (a game)\nto make a phone call\nto send (a telegram)\nto take (a taxi)");
    entry("女", "女", "nu:3", "female; woman; daughter");
    // The second line carries a numbered reading inside a remark; it has to come out as [lǜ], by
    // the same conversion as the pinyin field.
    entry("綠", "绿", "lu:4", "green\nTaiwan pr. [lu:4]");
    entry("嗎", "吗", "ma5", "(question particle for yes-no questions)");
    // A classifier is written traditional|simplified[reading], and the source language of the
    // request chooses the side of the bar: zh-TW takes 個, with its ge4 shown as gè.
    entry("蘋果", "苹果", "ping2 guo3", "apple", "個|个[ge4]\n顆|颗[ke1]");
    // The cross reference sits among the senses in the same notation as a classifier. 把 has no bar
    // because both scripts write it alike.
    entry("雨傘", "雨伞", "yu3 san3", "umbrella\nsee also 打傘|打伞[da3 san3]", "把[ba3]");
    return d;
}

// A record has eleven fields; row() fills the first, second, fourth and sixth (word, phonetic,
// translation, exchange) and leaves the others empty. The places matter, since the formatter reads
// fields by position.
std::shared_ptr<FakeDictionary> ecdict()
{
    auto d = std::make_shared<FakeDictionary>(DictionarySource::Ecdict, "en", "zh-CN", "ECDICT");
    auto row = [&d](const QString& word, const QString& phonetic, const QString& translation,
                    const QString& exchange = {}) {
        d->add({word}, {word, phonetic, QString(), translation, QString(), exchange, QString(), QString(), QString(),
                        QString(), QString()});
    };
    row("apple", "'æpl", "n. 苹果, 家伙\n[医] 苹果", "s:apples");
    // The exchange field holds code:form pairs separated by slashes.
    row("go", "gәu", "v. 去, 走, 离开\nn. 尝试", "p:went/d:gone/i:going/3:goes");
    // 0 names the lemma and 1 which of its forms this word is. The second line of the translation
    // says the same in words; the pane shows it once, as the form line, and not also as a sense.
    row("went", "went", "v. 去, 离开\ngo的过去式", "0:go/1:p");
    row("mouse", "maus", "n. 老鼠, 鼠标\n[网络] 鼠", "s:mice");
    // The form note stands inside the sense here, in parentheses. The pane drops this sense and
    // lists those of mouse instead.
    row("mice", "mais", "n. 老鼠(mouse的复数)", "0:mouse/1:s");
    // No translation of its own, so the top line must come from walk. The two letters in 1:pd
    // stand for two forms, which the pane joins in one line.
    row("walked", "wɔ:kt", "", "0:walk/1:pd");
    row("walk", "wɔ:k", "v. 走, 步行\nn. 步行, 散步");
    // Without a phonetic the pane has no reading line: the numbered sense follows the top line
    // directly.
    row("give up", "", "放弃, 投降");
    row("software", "'sɒftweә", "n. 软件");
    // With case folded this is the same key as the German Gift, which makes gift a word of two
    // languages in the detection test.
    row("gift", "gift", "n. 礼物, 天赋");
    row("house", "haus", "n. 房子, 住宅");
    return d;
}

// A record has two fields, the headword and the entry's text. The first line of the text holds the
// word, its reading between slashes and its grammar in angle brackets; the translations follow.
std::shared_ptr<FakeDictionary> deuEng()
{
    auto d = std::make_shared<FakeDictionary>(DictionarySource::FreeDict, "de", "en", "FreeDict deu-eng");
    // The synonym and "see" lines and the <n> after the translation are there to be left out: only
    // "house" is expected as a sense.
    d->add({"Haus"}, {"Haus", "Haus /haʊs/ <neut, n, sg>\nhouse <n>\n   Synonym: {Gebäude}\n\n see: {Häuser}\n"});
    // The same head line with another translation. The two records are expected to join into one
    // group with two senses.
    d->add({"Haus"}, {"Haus", "Haus /haʊs/ <neut, n, sg>\nhome <n>, household <n>\n"});
    d->add({"Gift"}, {"Gift", "Gift /ɡɪft/ <neut, n, sg>\npoison <n>\n"});
    return d;
}

// The opposite direction of deuEng(). It also makes house a word of two English dictionaries,
// which detection must still count as one language.
std::shared_ptr<FakeDictionary> engDeu()
{
    auto d = std::make_shared<FakeDictionary>(DictionarySource::FreeDict, "en", "de", "FreeDict eng-deu");
    d->add({"house"}, {"house", "house /haʊs/ <n>\nHaus <n, neut>\n"});
    return d;
}

// The engine after the dictionaries: takes every text in every direction.
class NextEngine final : public TranslationEngine
{
public:
    // Because this engine refuses nothing, a text that the dictionary engine passes on gets an
    // answer here and not a refusal.
    bool covers(const QString&, const QString&) const override { return true; }
    QString id() const override { return QStringLiteral("next"); }
    QString translate(const QString& text, const QString&, const QString&) override
    {
        // The prefix shows which engine answered, and the text behind it shows that it was passed
        // on unchanged, with its punctuation and line breaks.
        return QStringLiteral("[next] ") + text;
    }
};

// A detector that is never sure: "xx", or what it was set to.
class UnsureDetector final : public LanguageDetector
{
public:
    explicit UnsureDetector(Detection answer) : m_answer(std::move(answer)) {}
    // The text is ignored, so any other language that comes out of the wrapping detector was found
    // in the dictionaries.
    Detection detect(const QString&) override { return m_answer; }

private:
    Detection m_answer;
};

struct Service
{
    // Held by a unique_ptr so that a test can hand the engines on, as
    // brokenDictionaryIsRefusedInWords does to the built-in service.
    std::unique_ptr<ServiceEngines> engines = std::make_unique<ServiceEngines>();
    // Counts how often the shelf ran its loader. It is shared because the loader keeps its own
    // pointer to it, which stays valid when the Service is moved or the engines go elsewhere.
    std::shared_ptr<std::atomic<int>> loads = std::make_shared<std::atomic<int>>(0);
};

// Puts the dictionaries first and the engine that takes everything after them. The default
// detection is unsure, so dictionaries have a say unless a test asks for a sure one.
Service serviceWith(DictionaryList files, Detection innerDetection = {QStringLiteral("xx"), false, 0.2})
{
    Service service;
    // The loader captures this local copy of the pointer and not the Service, which is a local of
    // this function while the loader runs only later.
    auto loads = service.loads;
    auto opencc = std::make_shared<OpenCcConverters>();
    // One shelf serves both the engine and the detector, so dictionaries opened by either are open
    // for the other and the loader's count covers both.
    auto shelf = std::make_shared<DictionaryShelf>([files, loads] {
        ++*loads;
        return files;
    });
    service.engines->addTranslationEngine(std::make_unique<DictionaryEngine>(shelf, opencc));
    // Must come after the dictionary engine: the expected texts count on a headword being answered
    // by the dictionary although this engine would take it too.
    service.engines->addTranslationEngine(std::make_unique<NextEngine>());
    service.engines->setDetector(
        std::make_unique<DictionaryAssistedDetector>(std::make_unique<UnsureDetector>(innerDetection), shelf, opencc));
    return service;
}

// Sends the request through the service's own parsing and answering, but without a socket, so the
// tests see what a client of the JSON address would get.
QJsonObject askJson(const ServiceEngines& engines, const QString& text, const QString& source, const QString& target)
{
    ServiceRequest request;
    request.method = "GET";
    request.path = QLatin1String(kTranslatePath);
    // The text is encoded before toLatin1(), which cannot represent characters such as 你好. %7C is
    // the encoded bar between the two languages.
    request.query = ("v=1.0&q=" + UrlEncode(text) + "&langpair=" + source + "%7C" + target).toLatin1();
    // A body that is not JSON gives an empty object, whose status reads as 0, so the callers'
    // comparisons fail with a message.
    return QJsonDocument::fromJson(AnswerServiceRequest(request, engines).body).object();
}

QString translatedText(const QJsonObject& reply)
{
    // Each missing level reads as an empty value, so a reply without a translation gives an empty
    // string.
    return reply.value(QLatin1String("responseData")).toObject().value(QLatin1String("translatedText")).toString();
}

} // namespace

// Tests that need engines build their own, so no counter, broken flag or opened shelf carries over
// from one to the next.
class TestDictionaryEngine : public QObject
{
    Q_OBJECT

public:
    // Qt Test calls initMain before it creates the application object, so the user's own folders
    // are out of the way before any test starts.
    static void initMain() { IsolateUserFolders(); }

private Q_SLOTS:
    void toneMarks_data()
    {
        QTest::addColumn<QString>("numbered");
        QTest::addColumn<QString>("marked");
        // In hao the mark goes on the a although an o follows, and in xie on the e although an i
        // comes before. The 5 of xie5 is dropped without a mark.
        QTest::newRow("a and e first") << "ni3 hao3 xie4 xie5" << QStringLiteral("nǐ hǎo xiè xie");
        QTest::newRow("o of ou") << "zhou1 dou4" << QStringLiteral("zhōu dòu");
        // With no a, e or ou the last vowel takes the mark: i in gui, u in liu, o in xiong.
        QTest::newRow("last vowel") << "gui4 liu2 xiong2" << QStringLiteral("guì liú xióng");
        // u: becomes ü first, and then the usual rule applies: in nu:e4 the e takes the mark and ü
        // keeps only its dots.
        QTest::newRow("u: is ü") << "nu:3 lu:4 nu:e4" << QStringLiteral("nǚ lǜ nüè");
        QTest::newRow("neutral tone unmarked") << "ma5 r5" << QStringLiteral("ma r");
        QTest::newRow("capitals kept") << "Bei3 jing1" << QStringLiteral("Běi jīng");
        // A without a digit is left as it is, while A1 counts as a syllable and gets its mark; the
        // comma and the middle dot pass through.
        QTest::newRow("not syllables") << "A A1 , ·" << QStringLiteral("A Ā , ·");
    }
    void toneMarks()
    {
        QFETCH(QString, numbered);
        QFETCH(QString, marked);
        QCOMPARE(PinyinWithToneMarks(numbered), marked);
    }

    // Through the JSON service: the whole target pane for some, its first lines for others;
    // texts that are not one headword go on to the next engine.
    void lookups_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected"); // the whole text, or its beginning when it ends in "…"

        QTest::newRow("simplified") << "你好"
                                    << "zh-CN"
                                    << "en" << QStringLiteral("hello; hi\nnǐ hǎo");
        // The blanks and the full stop are taken off before the lookup. The first sense is the top
        // line and is not repeated, so number 1 is the record's second sense.
        QTest::newRow("traditional, punctuation trimmed")
            << QStringLiteral(" 翻譯。 ") << "zh-TW"
            << "en" << QStringLiteral("to translate; to interpret\nfān yì\n1. translator; interpreter");
        QTest::newRow("simplified typed, zh code") << "翻译！"
                                                   << "zh"
                                                   << "en" << QStringLiteral("to translate; …");
        // Both readings stand under the top line, and the second dǎ is the heading of the first
        // reading's group. No heading for dá follows, because the eight numbered senses are
        // already used up.
        QTest::newRow("two readings, at most eight senses")
            << "打"
            << "zh-CN"
            << "en"
            << QStringLiteral(
                   "to beat; to strike; to hit; to break\ndǎ, dá\ndǎ\n1. to type\n2. to mix up\n3. to "
                   "build\n4. to fight; to attack\n5. to play (a game)\n6. to make a phone call\n7. to send (a "
                   "telegram)\n8. to take (a taxi)");
        QTest::newRow("ü, also in a reading of its own") << "绿"
                                                         << "zh-CN"
                                                         << "en" << QStringLiteral("green\nlǜ\nTaiwan pr. [lǜ]");
        QTest::newRow("ü, three") << "女"
                                  << "zh-CN"
                                  << "en" << QStringLiteral("female; woman; daughter\nnǚ…");
        QTest::newRow("neutral tone, remark kept when it is all")
            << "吗?"
            << "zh-CN"
            << "en" << QStringLiteral("(question particle for yes-no questions)\nma");
        QTest::newRow("classifiers in the source's script")
            << "蘋果"
            << "zh-TW"
            << "en" << QStringLiteral("apple\npíng guǒ\nClassifiers: 個 [gè], 顆 [kē]");
        QTest::newRow("cross references")
            << "雨伞"
            << "zh-CN"
            << "en" << QStringLiteral("umbrella\nyǔ sǎn\n1. see also 打伞 [dǎ sǎn]\nClassifiers: 把 [bǎ]");
        // The top line is only the first word of the first sense, so that sense is listed again in
        // full as number 1. The apostrophe of the phonetic becomes the stress mark ˈ.
        QTest::newRow("english word") << "apple"
                                      << "en"
                                      << "zh-CN"
                                      << QStringLiteral("苹果\n[ˈæpl]\n复数 apples\n1. n. 苹果, 家伙\n2. [医] 苹果");
        // The numbers run on across both words: 1 is went's own sense, and go's two senses become
        // 2 and 3 under a line with its name and reading.
        QTest::newRow("inflected: its own senses, then the lemma's, the form named")
            << "Went."
            << "en"
            << "zh-CN"
            << QStringLiteral("去\ngo 的过去式\n[went]\n1. v. 去, 离开\ngo [gəu]\n2. v. 去, 走, 离开\n3. n. 尝试");
        QTest::newRow("plural, web senses last")
            << "mice"
            << "en"
            << "zh" << QStringLiteral("老鼠\nmouse 的复数\n[mais]\n1. n. 老鼠, 鼠标\n2. [网络] 鼠");
        QTest::newRow("two forms") << "walked"
                                   << "en"
                                   << "zh-CN" << QStringLiteral("走\nwalk 的过去式和过去分词\n…");
        QTest::newRow("phrase") << "give  up"
                                << "en"
                                << "zh-CN" << QStringLiteral("放弃\n1. 放弃, 投降");
        // 软件 becomes 軟體, the word used in Taiwan, and not 軟件, which a conversion of single
        // characters would give.
        QTest::newRow("traditional target") << "software"
                                            << "en"
                                            << "zh-TW" << QStringLiteral("軟體\n[ˈsɒftweə]…");
        QTest::newRow("freedict") << "Haus"
                                  << "de"
                                  << "en"
                                  << QStringLiteral("house\n/haʊs/\n<neut, n, sg>\n1. house\n2. home, household");
        QTest::newRow("freedict, other way") << "house"
                                             << "en"
                                             << "de" << QStringLiteral("Haus\n/haʊs/\n<n>\n1. Haus");
        QTest::newRow("in no dictionary") << "xylophone"
                                          << "en"
                                          << "zh-CN" << QStringLiteral("[next] xylophone");
        // Without its full stop the text is still no headword. It reaches the next engine as it
        // was typed, full stop included.
        QTest::newRow("english sentence") << "I went home."
                                          << "en"
                                          << "zh-CN" << QStringLiteral("[next] I went home.");
        QTest::newRow("chinese sentence") << "你好，世界。"
                                          << "zh-CN"
                                          << "en" << QStringLiteral("[next] 你好，世界。");
        // apple is in ECDICT, but French is not that dictionary's target, so knowing the word is
        // not enough.
        QTest::newRow("direction of no dictionary") << "apple"
                                                    << "en"
                                                    << "fr" << QStringLiteral("[next] apple");
        // Each line alone is a headword, yet the text as a whole is not one; it goes on with its
        // line break kept.
        QTest::newRow("two lines") << "你好\n你好"
                                   << "zh-CN"
                                   << "en" << QStringLiteral("[next] 你好\n你好");
    }
    void lookups()
    {
        QFETCH(QString, text);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        // All four dictionaries are present for every row, so a row also shows that the right one
        // is chosen: house towards German must not be answered from ECDICT.
        const Service service = serviceWith({cedict(), ecdict(), deuEng(), engDeu()});
        const QJsonObject reply = askJson(*service.engines, text, source, target);
        QCOMPARE(reply.value(QLatin1String("responseStatus")).toInt(), 200);
        const QString translation = translatedText(reply);
        // The ellipsis is one character, so chopped(1) leaves exactly the beginning to compare:
        // "to translate; …" asks for a text that starts with "to translate; ".
        if (expected.endsWith(u'…'))
            QVERIFY2(translation.startsWith(expected.chopped(1)), qPrintable(translation));
        else
            QCOMPARE(translation, expected);
        // The program's own channel shows the same lines, with the entry in parts beside them.
        const PlainAnswer plain = AskPlain(*service.engines, text, source, target);
        QVERIFY(plain.done);
        QCOMPARE(plain.translation, translation);
        // The expected text doubles as the rule: an entry comes with a dictionary's answer, and
        // none with the next engine's.
        QCOMPARE(plain.entry.has_value(), !expected.startsWith(QLatin1String("[next]")));
        if (plain.entry)
            QCOMPARE(RenderDictionaryEntry(*plain.entry), translation);
    }

    // An entry's parts as each format fills them, after their trip through JSON.
    void entryInParts()
    {
        const Service service = serviceWith({cedict(), ecdict(), deuEng()});
        const std::optional<DictionaryEntry> apple = AskPlain(*service.engines, "apple", "en", "zh-CN").entry;
        // A failed check leaves the test function, so the lines below do not read an empty
        // optional.
        QVERIFY(apple);
        QCOMPARE(apple->headword, QStringLiteral("apple"));
        QCOMPARE(apple->dictionary, QStringLiteral("ECDICT"));
        QCOMPARE(apple->equivalent, QStringLiteral("苹果"));
        QCOMPARE(apple->reading, QStringLiteral("[ˈæpl]"));
        QCOMPARE(apple->groups.size(), 1);
        // The part of speech is split off the first sense. The second has none, and its subject
        // label in brackets stays in the text.
        QCOMPARE(apple->groups[0].senses, (QList<DictionarySense>{{QStringLiteral("n."), QStringLiteral("苹果, 家伙")},
                                                                  {QString(), QStringLiteral("[医] 苹果")}}));

        const std::optional<DictionaryEntry> went = AskPlain(*service.engines, "went", "en", "zh-CN").entry;
        QVERIFY(went);
        QCOMPARE(went->forms, QStringList{QStringLiteral("go 的过去式")});

        const std::optional<DictionaryEntry> da = AskPlain(*service.engines, "打", "zh-CN", "en").entry;
        QVERIFY(da);
        QCOMPARE(da->reading, QStringLiteral("dǎ, dá"));
        QCOMPARE(da->groups.size(), 1); // eight senses fill the first reading's group
        QCOMPARE(da->groups[0].heading, QStringLiteral("dǎ"));
        QCOMPARE(da->groups[0].senses.size(), 8);

        const std::optional<DictionaryEntry> umbrella = AskPlain(*service.engines, "雨伞", "zh-CN", "en").entry;
        QVERIFY(umbrella);
        QCOMPARE(umbrella->groups[0].notes, QStringList{QStringLiteral("Classifiers: 把 [bǎ]")});

        const std::optional<DictionaryEntry> haus = AskPlain(*service.engines, "Haus", "de", "en").entry;
        QVERIFY(haus);
        QCOMPARE(haus->reading, QStringLiteral("/haʊs/"));
        // The two records of Haus have the same head line, so they share one group, which holds a
        // sense from each.
        QCOMPARE(haus->groups.size(), 1);
        QCOMPARE(haus->groups[0].partOfSpeech, QStringLiteral("neut, n, sg"));
        QCOMPARE(haus->groups[0].senses.size(), 2);
    }

    // A word is looked up once a request, however many steps want to know of it: the
    // engine's choice, the lane and the entry.
    void aWordIsLookedUpOnce()
    {
        // The test keeps its own pointer to the dictionary that the service uses, so it can reset
        // and read the counter from outside.
        const auto file = cedict();
        const Service service = serviceWith({file});
        AskPlain(*service.engines, QStringLiteral("你好"), "zh-CN", "en"); // opens the shelf
        file->reads = 0;
        ServiceRequest request;
        // Built by hand and not through AskPlain, because preparing and answering are called one
        // by one here, with the lane checked in between.
        request.method = "POST";
        request.path = QLatin1String(kPlainTranslatePath);
        request.body = PlainRequest{QStringLiteral("你好"), "zh-CN", "en"}.toJson();
        // Choosing the engine and the lane already needs to know whether the word is a headword.
        // What was found then has to travel in the prepared request, or answering would read the
        // file again.
        const PreparedRequest prepared = PrepareServiceRequest(request, *service.engines);
        QCOMPARE(prepared.lane(), RequestLane::Quick);
        QVERIFY(AnswerPreparedRequest(prepared, *service.engines).body.contains("hello; hi"));
        QCOMPARE(file->reads.load(), 1);
    }

    // The web form shows the same lines, and a direction no engine has is refused as
    // before.
    void webFormAndRefusal()
    {
        // Built without serviceWith(), whose second engine would answer the missing word and leave
        // nothing to refuse.
        ServiceEngines engines;
        auto shelf = std::make_shared<DictionaryShelf>([] { return DictionaryList{cedict()}; });
        engines.addTranslationEngine(std::make_unique<DictionaryEngine>(shelf, std::make_shared<OpenCcConverters>()));
        ServiceRequest form;
        form.method = "POST";
        form.path = QStringLiteral("/");
        form.body = "sl=zh-CN&tl=en&text=" + UrlEncode(QStringLiteral("你好")).toLatin1();
        QCOMPARE(AnswerServiceRequest(form, engines).body, ResultPage(QStringLiteral("hello; hi\nnǐ hǎo")));
        // A word the dictionary lacks, with no engine after it: the usual refusal.
        const QJsonObject refused = askJson(engines, QStringLiteral("世界"), "zh-CN", "en");
        // The dictionary does cover zh-CN to en; the refusal for a word it lacks is nevertheless
        // worded as for a direction without an engine.
        QCOMPARE(refused.value(QLatin1String("responseDetails")).toString(), UncoveredDirectionReason("zh-CN", "en"));
    }

    // A dictionary file that turns out broken: a worded refusal naming it; the service
    // goes on answering other requests.
    void brokenDictionaryIsRefusedInWords()
    {
        auto broken = cedict();
        broken->broken = true;
        Service service = serviceWith({broken, ecdict()});
        // The engines move into the built-in service, and service.engines is empty from here on.
        // The dictionaries live on through the shelf that the engines hold.
        BuiltInService builtIn(std::move(service.engines));
        QVERIFY2(builtIn.start(), qPrintable(builtIn.errorString()));
        BuiltInServiceAccess http(builtIn.hostAndPort(), builtIn.token());
        auto get = [&](const QString& text, const QString& pair) {
            // arg() gets all three values in one call, so they are filled in together. With
            // chained calls, an encoded character such as %7C in a value could itself be taken for
            // a place marker.
            QNetworkReply* reply = http.get(
                QNetworkRequest(QUrl(QStringLiteral("http://%1/ajax/services/language/translate?v=1.0&q=%2&langpair=%3")
                                         .arg(builtIn.hostAndPort(), UrlEncode(text), pair))));
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(30000, &loop, &QEventLoop::quit);
            // If the reply has finished already, its signal will not come again and the loop would
            // run until the timer. The timer ends a wait without an answer after 30 seconds; the
            // JSON is then empty and the status comparison fails.
            if (!reply->isFinished())
                loop.exec();
            const QJsonObject json = QJsonDocument::fromJson(reply->readAll()).object();
            reply->deleteLater();
            return json;
        };
        const QJsonObject refused = get(QStringLiteral("你好"), QStringLiteral("zh-CN%7Cen"));
        QCOMPARE(refused.value(QLatin1String("responseStatus")).toInt(), 500);
        QCOMPARE(refused.value(QLatin1String("responseDetails")).toString(),
                 QStringLiteral("The offline dictionary CC-CEDICT cannot be read: The dictionary file "
                                "/data/CC-CEDICT.idx is truncated"));
        // The intact dictionary is on the same shelf as the broken one, so a failed lookup in one
        // must not spoil the other.
        const QJsonObject next = get(QStringLiteral("apple"), QStringLiteral("en%7Czh-CN"));
        QCOMPARE(next.value(QLatin1String("responseStatus")).toInt(), 200);
        QVERIFY(translatedText(next).startsWith(QStringLiteral("苹果\n")));
    }

    // The files open on the first request that needs them, once; not with the engines.
    void dictionariesOpenAtFirstUse()
    {
        const Service service = serviceWith({cedict()});
        QCOMPARE(service.loads->load(), 0);
        // The second request asks for a word the loaded dictionary does not have. It goes through
        // the same shelf, and the count must still be 1 after it.
        askJson(*service.engines, QStringLiteral("你好"), "zh-CN", "en");
        askJson(*service.engines, QStringLiteral("apple"), "en", "zh-CN");
        QCOMPARE(service.loads->load(), 1);
    }

    // --directions: the dictionaries' directions apart from the others.
    void directionsApart()
    {
        const Service service = serviceWith({cedict(), ecdict(), deuEng()});
        // NextEngine takes every direction but has no method that lists one, so the general list
        // stays empty beside it.
        QCOMPARE(service.engines->directions(), QStringList());
        // A Chinese side counts under zh, zh-CN and zh-TW: three directions from CC-CEDICT, three
        // from ECDICT and one from FreeDict make seven, in the order the dictionaries were given.
        QCOMPARE(service.engines->wordAndPhraseDirections(),
                 (QStringList{"zh|en", "zh-CN|en", "zh-TW|en", "en|zh", "en|zh-CN", "en|zh-TW", "de|en"}));
    }

    // A lone word the detector is unsure of: found in one language's dictionaries only,
    // that language; in several, or in none, the detector's answer stands; a sure
    // answer is never overruled.
    void detectionOfALoneWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("innerSure");
        QTest::addColumn<QString>("language");
        QTest::newRow("english") << "Apple" << false << "en";
        QTest::newRow("english in two dictionaries of it") << "house" << false << "en";
        // This row and the next find the same record. Which of its two scripts the text matches
        // decides between zh-CN and zh-TW.
        QTest::newRow("simplified") << "苹果" << false << "zh-CN";
        QTest::newRow("traditional") << "蘋果。" << false << "zh-TW";
        QTest::newRow("german") << "Haus" << false << "de";
        QTest::newRow("two languages") << "gift" << false << "xx";
        QTest::newRow("none") << "xylophone" << false << "xx";
        // The word is in an English dictionary only, so an unsure detector would be overruled
        // here.
        QTest::newRow("detector sure") << "apple" << true << "xx";
    }
    void detectionOfALoneWord()
    {
        QFETCH(QString, text);
        QFETCH(bool, innerSure);
        QFETCH(QString, language);
        const Service service =
            serviceWith({cedict(), ecdict(), deuEng(), engDeu()}, {QStringLiteral("xx"), innerSure, 0.3});
        QCOMPARE(service.engines->detector()->detect(text).language, language);
    }

    // Everyday words as the build's conversion of the real ECDICT and CC-CEDICT shows them,
    // checked by hand against the data: line 1, then lines that must follow in this order,
    // and texts that must not be shown.
    void realEntries_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("absent");
        // better: ECDICT has "a. 较好的" of its own; good's entry follows under its name.
        QTest::newRow("better") << "better"
                                << QStringList{u"较好的"_s,         u"good 的比较级"_s, u"[ˈbetə]"_s,
                                               u"1. adv. 比较好"_s, u"good [gud]"_s,    u"2. n. 善行, 好处, 利益"_s}
                                << QStringList{u"1. a. 较好的"_s};
        QTest::newRow("left") << "left"
                              << QStringList{u"左边的"_s, u"leave 的过去式和过去分词"_s,
                                             u"1. a. 左边的, 左倾的, 左侧的, 左派的"_s, u"leave [liːv]"_s,
                                             u"4. n. 许可, 告别, 请假, 休假"_s}
                              << QStringList{u"leave的过去式"_s};
        // The unwanted text ends in a line feed, so it matches 许可 at the end of a line, as a top
        // line would have it, and not the longer sense that begins with 许可.
        QTest::newRow("leaves") << "leaves"
                                << QStringList{u"树叶"_s, u"leave 的第三人称单数和复数"_s, u"1. pl. 树叶, 花瓣"_s,
                                               u"leave [liːv]"_s}
                                << QStringList{u"许可\n"_s};
        QTest::newRow("glasses") << "glasses"
                                 << QStringList{u"眼镜"_s, u"glass 的第三人称单数和复数"_s,
                                                u"1. n. 眼镜；双筒望远镜；玻璃"_s}
                                 << QStringList{u"glass的复数形式"_s};
        QTest::newRow("running: the right form, no form note among run's senses")
            << "running" << QStringList{u"赛跑"_s, u"run 的现在分词"_s, u"1. n. 赛跑, 流出, 运转"_s, u"run [rʌn]"_s}
            << QStringList{u"过去式和过去分词"_s};
        QTest::newRow("ate: a form first, its own domain line after")
            << "ate"
            << QStringList{u"吃"_s, u"eat 的过去式和过去分词"_s, u"1. v. 吃, 腐蚀"_s,
                           u"2. [计] 自动测试设备, 自动测试执行程序"_s}
            << QStringList{u"eat的过去式"_s};
        QTest::newRow("good: the adjective, by its comparative")
            << "good"
            << QStringList{u"好的"_s, u"[gud]"_s, u"比较级 better · 最高级 best"_s,
                           u"1. a. 好的, 优良的, 上等的, 愉快的, 有益的, 好心的, 慈善的, 虔诚的"_s}
            << QStringList{};
        // The data writes the vowel as ә and length with an ASCII colon, where the pane shows ə
        // and ː. Neither raw character may remain anywhere in the text.
        QTest::newRow("computer: IPA, forms, lists")
            << "computer"
            << QStringList{u"电脑"_s, u"[kəmˈpjuːtə]"_s, u"复数 computers"_s,
                           u"中考 高考 雅思 · Collins ★★★★ · 牛津 3000"_s, u"1. n. 电脑, 电子计算机"_s}
            << QStringList{u"ә"_s, u":"_s};
        QTest::newRow("加油: the figurative sense")
            << "加油"
            << QStringList{u"to make an extra effort; to cheer sb on"_s, u"jiā yóu"_s,
                           u"1. to add oil; to top up with gas; to refuel"_s, u"2. to accelerate; to step on the gas"_s}
            << QStringList{u"(fig.)"_s};
        // The point and blank before so-so catch it under whatever number it might be listed a
        // second time.
        QTest::newRow("马马虎虎") << "马马虎虎" << QStringList{u"so-so"_s, u"mǎ ma hū hū"_s, u"1. careless"_s}
                                  << QStringList{u". so-so"_s};
        QTest::newRow("不好意思") << "不好意思"
                                  << QStringList{u"to be sorry (for inconveniencing sb)"_s, u"1. to feel embarrassed"_s}
                                  << QStringList{u". to be sorry"_s};
        QTest::newRow("关系: no variant of itself")
            << "关系" << QStringList{u"relation"_s, u"guān xi"_s, u"1. relationship"_s}
            << QStringList{u"variant of"_s, u"關系"_s};
        // The numbers run on from the group of dǎ to that of dá, so dozen is number 4. The remark
        // on the Taiwan reading must stand as a line without a number.
        QTest::newRow("打: a reading is no sense")
            << "打" << QStringList{u"to hit; to strike"_s,   u"dǎ, dá"_s,         u"dǎ"_s, u"dá"_s,
                                   u"4. (loanword) dozen"_s, u"Taiwan pr. [dǎ]"_s}
            << QStringList{u". Taiwan pr."_s, u". to hit; to strike"_s};
        QTest::newRow("你好: one sense, shown once")
            << "你好" << QStringList{u"hello; hi"_s, u"nǐ hǎo"_s} << QStringList{u"1."_s};
    }
    void realEntries()
    {
        QFETCH(QString, word);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, absent);
        const QDir folder(QStringLiteral(TRAMLEX_BUILT_DICTIONARIES));
        // U+3400 begins the CJK ideographs, and Latin letters lie far below it. The first
        // character therefore tells which of the two files a row is about.
        const bool chinese = word.front().unicode() >= 0x3400;
        const auto file = DictionaryFile::open(
            folder.filePath(chinese ? QStringLiteral("cc-cedict.tlxdict") : QStringLiteral("ecdict.tlxdict")));
        const QList<DictionaryRecord> records = file->lookup(word);
        QVERIFY(!records.isEmpty());
        // The formatters are called directly, without engine or service. The one for ECDICT also
        // gets the file, because an inflected word such as ate needs the entry of eat as well.
        const QString shown =
            RenderDictionaryEntry(chinese ? CcCedictEntry(records, word, false) : EcdictEntryIn(*file, records, word));
        const QStringList shownLines = shown.split(u'\n');
        QCOMPARE(shownLines.front(), lines.front());
        // The search starts below the top line and moves past each line it finds. Other lines may
        // stand in between, but the expected ones must come in their given order.
        qsizetype at = 1;
        for (const QString& line : lines.mid(1)) {
            // Compares whole lines, while the unwanted texts further down are looked for anywhere,
            // even inside a line.
            const qsizetype found = shownLines.indexOf(line, at);
            QVERIFY2(found >= 0, qPrintable(line + QStringLiteral(" after line %1 in:\n").arg(at) + shown));
            at = found + 1;
        }
        for (const QString& text : absent)
            QVERIFY2(!shown.contains(text), qPrintable(text + QStringLiteral(" in:\n") + shown));
        // removeDuplicates() returns how many it removed. It works on a copy because it changes
        // the list.
        QCOMPARE(QStringList(shownLines).removeDuplicates(), 0); // no line printed twice
    }
};

// Creates an application object without a GUI, so no display is needed; the HTTP test still has
// the event handling its replies depend on.
QTEST_GUILESS_MAIN(TestDictionaryEngine)
#include "tst_dictionaryengine.moc"
