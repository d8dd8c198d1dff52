#include "service/apertiummode.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>

namespace {

// Characters with a meaning of their own in the stream format.
bool isReserved(char16_t c)
{
    switch (c) {
    case u'[':
    case u']':
    case u'^':
    case u'$':
    case u'/':
    case u'<':
    case u'>':
    case u'@':
    case u'\\':
    case u'{':
    case u'}':
    case u'*':
    case u'#':
        return true;
    default:
        return false;
    }
}

// Reads a mode file's text into its commands, each a list of words, as a shell reads a
// plain chain of programs; whatever a shell would do beyond that is refused with its
// reason.
class ModeReader
{
public:
    explicit ModeReader(QString text) : m_text(std::move(text)) {}

    // The commands in their order, or nullopt with error() saying why.
    std::optional<std::vector<QStringList>> commands();
    const QString& error() const { return m_error; }

private:
    // Each reads the construct at m_at and leaves m_at on its last character; false when
    // the text is refused.
    bool readCharacter();
    bool readSingleQuoted();
    bool readDoubleQuoted();
    bool readParameter();

    void endWord();
    bool fail(const QString& why);

    const QString m_text;
    qsizetype m_at = 0;
    std::vector<QStringList> m_commands{1};
    QString m_word;
    bool m_inWord = false;
    QString m_error;
};

std::optional<std::vector<QStringList>> ModeReader::commands()
{
    for (m_at = 0; m_at < m_text.size(); ++m_at) {
        if (!readCharacter())
            return std::nullopt;
    }
    endWord();
    return m_commands;
}

bool ModeReader::readCharacter()
{
    const QChar c = m_text[m_at];
    if (c == u' ' || c == u'\t') {
        endWord();
    } else if (c == u'|') {
        endWord();
        m_commands.emplace_back();
    } else if (c == u'\'') {
        return readSingleQuoted();
    } else if (c == u'"') {
        return readDoubleQuoted();
    } else if (c == u'\\' && m_at + 1 < m_text.size()) {
        m_word += m_text[++m_at];
        m_inWord = true;
    } else if (c == u'$') {
        return readParameter();
    } else if (QStringView(u";&<>`(){}\n\r").contains(c)) {
        return fail(QCoreApplication::translate("Service", "it is more than a chain of programs (%1)").arg(c));
    } else {
        m_word += c;
        m_inWord = true;
    }
    return true;
}

// Everything up to the closing mark, as it stands.
bool ModeReader::readSingleQuoted()
{
    const qsizetype end = m_text.indexOf(u'\'', m_at + 1);
    if (end < 0)
        return fail(QCoreApplication::translate("Service", "a quotation mark is not closed"));
    m_word += m_text.mid(m_at + 1, end - m_at - 1);
    m_inWord = true;
    m_at = end;
    return true;
}

// Backslashes escape the next character; substitutions are refused.
bool ModeReader::readDoubleQuoted()
{
    m_inWord = true;
    for (++m_at; m_at < m_text.size() && m_text[m_at] != u'"'; ++m_at) {
        if (m_text[m_at] == u'$' || m_text[m_at] == u'`')
            return fail(QCoreApplication::translate("Service", "it substitutes text into a quoted argument"));
        if (m_text[m_at] == u'\\' && m_at + 1 < m_text.size())
            ++m_at;
        m_word += m_text[m_at];
    }
    if (m_at >= m_text.size())
        return fail(QCoreApplication::translate("Service", "a quotation mark is not closed"));
    return true;
}

// $1: the generator's option, $2: the tagger's; only as words of their own.
bool ModeReader::readParameter()
{
    const QStringView text(m_text);
    const qsizetype i = m_at;
    const bool alone = !m_inWord && i + 1 < text.size() && (text[i + 1] == u'1' || text[i + 1] == u'2') &&
                       (i + 2 == text.size() || text[i + 2] == u' ' || text[i + 2] == u'\t');
    if (!alone)
        return fail(QCoreApplication::translate("Service", "it substitutes text (%1)").arg(text.mid(i, 2)));
    if (text[i + 1] == u'1')
        m_commands.back().append(QStringLiteral("-n")); // unknown words without marks
    ++m_at;
    return true;
}

void ModeReader::endWord()
{
    if (m_inWord)
        m_commands.back().append(m_word);
    m_word.clear();
    m_inWord = false;
}

bool ModeReader::fail(const QString& why)
{
    m_error = why;
    return false;
}

} // namespace

std::optional<std::vector<ApertiumStage>> ParseApertiumMode(const QString& modeText, QString* error)
{
    const auto fail = [error](const QString& why) -> std::optional<std::vector<ApertiumStage>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    ModeReader reader(modeText.trimmed());
    std::optional<std::vector<QStringList>> commands = reader.commands();
    if (!commands)
        return fail(reader.error());
    std::vector<ApertiumStage> stages;
    for (QStringList& command : *commands) {
        if (command.isEmpty())
            return fail(QCoreApplication::translate("Service", "a stage of the chain is empty"));
        ApertiumStage stage;
        stage.program = command.takeFirst();
        if (!command.contains(QStringLiteral("-z")))
            command.prepend(QStringLiteral("-z"));
        stage.arguments = std::move(command);
        stages.push_back(std::move(stage));
    }
    return stages;
}

QStringList ApertiumPieces(const QString& text, qsizetype size)
{
    size = std::max<qsizetype>(size, 2);
    QStringList pieces;
    QStringView rest(text);
    while (rest.size() > size) {
        const QStringView window = rest.first(size);
        // A cut in the first half would make many small pieces of a text with few breaks.
        const qsizetype least = size / 2;
        const auto after = [](qsizetype at, qsizetype length) { return at < 0 ? 0 : at + length; };
        qsizetype cut = after(window.lastIndexOf(u"\n\n"), 2);
        if (cut < least)
            cut = after(window.lastIndexOf(u'\n'), 1);
        if (cut < least) {
            cut = 0;
            for (qsizetype i = window.size() - 1; i >= least; --i) {
                if (window[i].isSpace() && QStringView(u".!?;:").contains(window[i - 1])) {
                    cut = i + 1;
                    break;
                }
                // Chinese and Japanese end their sentences without a space.
                if (QStringView(u"。！？；").contains(window[i])) {
                    cut = i + 1;
                    break;
                }
            }
        }
        if (cut < least)
            cut = after(window.lastIndexOf(u' '), 1);
        if (cut < least || cut == 0)
            cut = window.back().isHighSurrogate() ? size - 1 : size;
        pieces.append(rest.first(cut).toString());
        rest = rest.sliced(cut);
    }
    if (!rest.isEmpty() || pieces.isEmpty())
        pieces.append(rest.toString());
    return pieces;
}

QByteArray ApertiumDeformat(const QString& text)
{
    QString stream;
    stream.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0)
            continue;
        if (isReserved(u)) {
            stream += u'\\';
            stream += c;
        } else if (u < 0x20 || u == u'~') {
            // Line breaks and the like stay where they are as blanks; "~" means
            // something to the last stage.
            stream += u'[';
            stream += c;
            stream += u']';
        } else {
            stream += c;
        }
    }
    return stream.toUtf8();
}

ApertiumText SplitApertiumTail(const QString& text)
{
    qsizetype end = text.size();
    // (Surrogates count as letters: a character beyond the first plane ends no tail.)
    while (end > 0 && !text[end - 1].isLetterOrNumber() && !text[end - 1].isSurrogate())
        --end;
    const QStringView tail = QStringView(text).sliced(end);
    const bool kept = std::any_of(tail.begin(), tail.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return isReserved(u) || u == u'~';
    });
    if (!kept)
        return {text, {}};
    return {text.left(end), tail.toString()};
}

QString ApertiumReformat(QByteArrayView stream)
{
    QByteArray plain;
    plain.reserve(stream.size());
    bool inBlank = false;
    for (qsizetype i = 0; i < stream.size(); ++i) {
        const char c = stream[i];
        if (c == '\\' && i + 1 < stream.size()) {
            plain += stream[++i];
        } else if (!inBlank && c == '[') {
            inBlank = true;
        } else if (inBlank && c == ']') {
            inBlank = false;
        } else {
            plain += c;
        }
    }
    return QString::fromUtf8(plain);
}
