#include "shell/textfiledialog.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>

#include <memory>

namespace {

struct Answer
{
    QString file;
    QString filter;
};

bool g_answering = false;
QList<Answer> g_answers;
QList<TextFileDialog::Request> g_requests;

// Qt derives the patterns from the text in parentheses, and on Linux "*.*" matches only
// names with a dot. The "all files" choice keeps its familiar caption but lists every name.
void MatchEveryNameForAllFiles(QFileDialog& dialog, const QString& filter)
{
    if (filter != TextFileDialog::nameFilters().at(1))
        return;
    if (auto* model = dialog.findChild<QFileSystemModel*>())
        model->setNameFilters({QStringLiteral("*")});
}

} // namespace

TextFileDialog::TextFileDialog(Kind kind) : m_kind(kind), m_lastFilter(nameFilters().constFirst()) {}

QStringList TextFileDialog::nameFilters()
{
    return {QStringLiteral("文本文件(*.txt)"), QStringLiteral("全部(*.*)")};
}

QString TextFileDialog::defaultSuffix()
{
    return QStringLiteral("txt");
}

std::unique_ptr<QFileDialog> TextFileDialog::createDialog(QWidget* parent) const
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    // The desktop's own dialog would read "*.*" as names with a dot only.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // A save replaces an existing file without asking, and the open dialog takes a typed
    // name as it is: the program reports a file it cannot read.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(m_kind == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(nameFilters());
    // Qt's dialog would give a chosen existing file without a dot, such as README, the
    // suffix in the open dialog too; accepted() adds it where it belongs.
    if (m_kind == Kind::Save)
        dialog->setDefaultSuffix(defaultSuffix());
    dialog->selectNameFilter(m_lastFilter);
    MatchEveryNameForAllFiles(*dialog, m_lastFilter);
    if (!m_lastFile.isEmpty()) {
        dialog->setDirectory(QFileInfo(m_lastFile).absolutePath());
        dialog->selectFile(QFileInfo(m_lastFile).fileName());
    }

    // When the user switches filters, Qt's save dialog gives the typed name the extension
    // of the new filter, "notes.*" for "全部(*.*)". Under that filter the name stays as typed.
    QFileDialog* raw = dialog.get();
    auto* types = raw->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* name = raw->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (types && name) {
        auto typedName = std::make_shared<QString>();
        QObject::connect(types, &QComboBox::currentIndexChanged, name,
                         [name, typedName] { *typedName = name->text(); });
        QObject::connect(raw, &QFileDialog::filterSelected, name, [name, typedName](const QString& filter) {
            if (filter == nameFilters().at(1) && name->text().endsWith(QStringLiteral(".*")))
                name->setText(*typedName);
        });
    }
    QObject::connect(raw, &QFileDialog::filterSelected, raw,
                     [raw](const QString& filter) { MatchEveryNameForAllFiles(*raw, filter); });
    return dialog;
}

QString TextFileDialog::choose(QWidget* parent)
{
    if (g_answering) {
        g_requests.append({m_kind, m_lastFile, m_lastFilter});
        const Answer answer = g_answers.isEmpty() ? Answer{} : g_answers.takeFirst();
        if (answer.file.isEmpty())
            return {};
        return accepted(answer.file, answer.filter.isEmpty() ? m_lastFilter : answer.filter);
    }
    const std::unique_ptr<QFileDialog> dialog = createDialog(parent);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return {};
    return accepted(dialog->selectedFiles().constFirst(), dialog->selectedNameFilter());
}

QString TextFileDialog::accepted(QString file, const QString& filter)
{
    // A typed name without an extension means a .txt file, unless the open dialog names a
    // file that exists as typed.
    if (m_kind == Kind::Save || !QFileInfo::exists(file))
        file = WithDefaultSuffix(file, defaultSuffix());
    m_lastFile = file;
    if (nameFilters().contains(filter))
        m_lastFilter = filter;
    return file;
}

void TextFileDialog::setAnswering(bool answering)
{
    g_answering = answering;
    g_answers.clear();
    g_requests.clear();
}

void TextFileDialog::answerNext(const QString& file, const QString& filter)
{
    g_answers.append({file, filter});
}

QList<TextFileDialog::Request> TextFileDialog::takeRequests()
{
    return std::exchange(g_requests, {});
}

QString WithDefaultSuffix(const QString& file, const QString& suffix)
{
    const QString name = QFileInfo(file).fileName();
    if (name.isEmpty() || name.contains(u'.'))
        return file;
    return file + u'.' + suffix;
}
