#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

class QCommandLineParser;
class QIODevice;

// The program's command-line options, described once.
void AddProgramOptions(QCommandLineParser& parser);

// The options and an example of their use, as --help prints them.
QString ProgramUsage();

// Answers --help and --version before any application object or window system exists, so
// that they work without a display: the exit code when the program is to end here, nothing
// when it goes on.
std::optional<int> AnswerHelpOrVersion(int argc, char* argv[]);

// True when the arguments name --translate, even without its text: the program then
// translates without any window (TranslateFromCommandLine), and ends with the reason
// when the options cannot be taken.
bool AsksForTranslation(int argc, char* argv[]);

// A translation asked for on the command line: the text, and the catalogue codes of its
// language and of the language wanted.
struct TranslationOptions
{
    QString text;
    QString sourceCode;
    QString targetCode;
};

// Reads --translate, --from and --to from the program's arguments; for "--translate -" the
// text is read from the input (UTF-8). Otherwise, why they cannot be taken, in one line in
// the interface language: an unknown option, a missing one, a code the catalogue lacks, no
// text.
std::variant<TranslationOptions, QString> ReadTranslationOptions(const QStringList& arguments, QIODevice& input);
