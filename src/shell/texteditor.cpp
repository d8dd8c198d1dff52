#include "shell/texteditor.h"

#include "shell/quicklinks.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace {

// The value of a key in the [Desktop Entry] group, with the escapes of string values
// (\s \n \t \r \\) resolved. No Qt class reads desktop entries; QSettings would take the
// semicolons and commas of the values for list separators.
QString DesktopEntryValue(const QByteArray& entry, QByteArrayView key)
{
    bool inGroup = false;
    for (const QByteArray& rawLine : entry.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup || line.startsWith('#'))
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0 || line.left(eq).trimmed() != key)
            continue;
        const QString raw = QString::fromUtf8(line.mid(eq + 1).trimmed());
        QString value;
        for (qsizetype i = 0; i < raw.size(); ++i) {
            if (raw[i] != u'\\' || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            switch (const char16_t next = raw[++i].unicode()) {
            case u's':
                value += u' ';
                break;
            case u'n':
                value += u'\n';
                break;
            case u't':
                value += u'\t';
                break;
            case u'r':
                value += u'\r';
                break;
            case u'\\':
                value += u'\\';
                break;
            default: // not an escape of string values: left for the quoting of Exec
                value += u'\\';
                value += QChar(next);
            }
        }
        return value;
    }
    return {};
}

// Splits an Exec value into arguments: blanks separate them, double quotes group them
// and a backslash inside quotes escapes the next character. Field codes are dropped
// ("%%" is a percent sign). None when a quote is left open.
std::optional<QStringList> SplitExec(const QString& exec)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else if (c == u'\\' && i + 1 < exec.size())
                current += exec[++i];
            else
                current += c;
        } else if (c == u'"') {
            quoted = true;
            inArgument = true;
        } else if (c == u' ' || c == u'\t') {
            if (inArgument)
                arguments.append(std::exchange(current, {}));
            inArgument = false;
        } else if (c == u'%' && i + 1 < exec.size()) {
            const QChar code = exec[++i];
            if (code == u'%') {
                current += u'%';
                inArgument = true;
            }
            // Every other field code stands for a document, an icon or a name: the editor
            // starts with none of them.
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        arguments.append(current);
    return arguments;
}

QString DefaultDesktopIdFor(const QString& mimeType)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return {};
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    if (!query.waitForFinished(5000) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
        query.kill();
        query.waitForFinished(1000);
        return {};
    }
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

std::optional<ProgramCommand> DefaultTextPlainApplication()
{
    const QString id = DefaultDesktopIdFor(QStringLiteral("text/plain"));
    if (id.isEmpty() || !id.endsWith(u".desktop") || id.contains(u'/'))
        return std::nullopt;
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<ProgramCommand> command = DesktopEntryCommand(file.read(1024 * 1024));
    // An entry left behind by an uninstalled editor names a program that is gone.
    if (command && QStandardPaths::findExecutable(command->program).isEmpty())
        return std::nullopt;
    return command;
}

} // namespace

std::optional<ProgramCommand> DesktopEntryCommand(const QByteArray& entry)
{
    if (DesktopEntryValue(entry, "Terminal").compare(u"true", Qt::CaseInsensitive) == 0)
        return std::nullopt;
    const std::optional<QStringList> arguments = SplitExec(DesktopEntryValue(entry, "Exec"));
    if (!arguments || arguments->isEmpty() || arguments->first().isEmpty())
        return std::nullopt;
    return ProgramCommand{arguments->first(), arguments->mid(1)};
}

std::optional<ProgramCommand> FindPlainTextEditor()
{
    if (std::optional<ProgramCommand> command = DefaultTextPlainApplication())
        return command;
    static const char* const usualEditors[] = {"gnome-text-editor", "gedit",   "kwrite", "kate",
                                               "mousepad",          "pluma",   "xed",    "featherpad",
                                               "l3afpad",           "leafpad", "geany"};
    for (const char* name : usualEditors) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return ProgramCommand{path, {}};
    }
    return std::nullopt;
}

QString StartPlainTextEditor()
{
    const std::optional<ProgramCommand> editor = FindPlainTextEditor();
    if (!editor)
        return QuickLinkTexts::noTextEditor();
    // The editor lives on its own: none of the program's input or output goes to it.
    QProcess process;
    process.setProgram(editor->program);
    process.setArguments(editor->arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached())
        return QuickLinkTexts::cannotStart(editor->program);
    return {};
}
