/*
 * Declares the program's options on a QCommandLineParser and reads them in two stages. The early
 * stage takes the raw argc and argv, drops parse errors and looks only for help, version or a wish
 * for a translation. The later one, ReadTranslationOptions, parses strictly and returns either
 * complete options or a sentence saying why not. Each parser gets its options from
 * AddProgramOptions, so both stages and the help text agree.
 */
#include "desktop/commandline.h"

#include "languages/direction.h"
#include "translation/catalogue.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QIODevice>
#include <QStringDecoder>

#include <cstdio>

namespace {

const QString kTranslate = QStringLiteral("translate");
const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");
const QString kTranslateSelection = QStringLiteral("translate-selection");
// As the value of --translate this means the whole standard input, so a text of a single hyphen
// can only be given through that input.
const QString kStandardInput = QStringLiteral("-");

QString CatalogueCodes(const LanguageRecords& catalogue)
{
    // A code shared by several records is listed once, at its first place in catalogue order;
    // records without a code are left out.
    QStringList codes;
    for (const auto& record : catalogue) {
        if (!record->LanCode.isEmpty() && !codes.contains(record->LanCode))
            codes.append(record->LanCode);
    }
    return codes.join(QStringLiteral(", "));
}

// The program's arguments, read before any application object exists. Other options, Qt's
// own among them (-style, -platform …), are judged once the application has taken its own:
// an error here is not final.
void ParseEarly(QCommandLineParser& parser, int argc, char* argv[])
{
    // QCoreApplication::arguments() needs an application object, so the raw arguments are decoded
    // here. The program name stays in front, because parse() skips the first item.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    AddProgramOptions(parser);
    (void)parser.parse(arguments);
}

} // namespace

void AddProgramOptions(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        QCoreApplication::translate("CommandLine", "Tramlex, a desktop translation assistant."));
    // parse() merely records these two, where process() would print and exit; AnswerHelpOrVersion
    // acts on them.
    parser.addHelpOption();
    parser.addVersionOption();
    // A value name, here TEXT, makes an option require a value: parsing fails when it comes last
    // without one. --translate-selection has none and is a plain flag.
    parser.addOption(QCommandLineOption(
        kTranslate,
        QCoreApplication::translate("CommandLine", "Translates TEXT (- reads it from standard input as UTF-8), prints "
                                                   "the translation on standard output and ends."),
        QStringLiteral("TEXT")));
    parser.addOption(QCommandLineOption(
        kFrom,
        QCoreApplication::translate("CommandLine",
                                    "The language of the text to translate, by its code, or auto to have it found "
                                    "(a Chinese text then goes into English and an English one into Chinese "
                                    "when --to is either)."),
        QStringLiteral("CODE")));
    parser.addOption(QCommandLineOption(
        kTo, QCoreApplication::translate("CommandLine", "The language to translate into, by its code."),
        QStringLiteral("CODE")));
    parser.addOption(QCommandLineOption(
        kTranslateSelection, QCoreApplication::translate(
                                 "CommandLine", "Shows the window and translates the text selected in any program.")));
}

QString ProgramUsage()
{
    QCommandLineParser parser;
    AddProgramOptions(parser);
    // The program by its name: without an application object the parser cannot name it,
    // with one it names the path it was started by.
    const QString named =
        QCoreApplication::instance() ? QCoreApplication::arguments().constFirst() : QStringLiteral("<executable_name>");
    // The name is replaced in the parser's text only; the examples are appended afterwards and
    // keep their spelling.
    return parser.helpText().replace(named, QCoreApplication::applicationName()) + u'\n' +
           QCoreApplication::translate("CommandLine", "Examples:") + u'\n' +
           QStringLiteral("  tramlex --translate \"Good morning\" --from en --to es\n"
                          "  tramlex --translate - --from zh-CN --to en < text.txt\n"
                          "  tramlex --translate apple --from auto --to zh\n") +
           u'\n' +
           QCoreApplication::translate("CommandLine", "--translate asks the Tramlex that is running, if any; "
                                                      "otherwise it translates on its own, without a window.") +
           u'\n' +
           QCoreApplication::translate("CommandLine", "Exit status: 0 translated; 1 refused or failed (the reason "
                                                      "on standard error); 2 wrong options.") +
           u'\n';
}

// Without an application object, applicationName() and applicationVersion() hold only what their
// setters were given, so those must have run before this call.
std::optional<int> AnswerHelpOrVersion(int argc, char* argv[])
{
    QCommandLineParser parser;
    ParseEarly(parser, argc, argv);
    const auto print = [](FILE* stream, const QString& text) {
        std::fputs(text.toLocal8Bit().constData(), stream);
        std::fflush(stream);
    };
    // Help wins when both are asked for. The long names also find the short forms -h and -v.
    if (parser.isSet(QStringLiteral("help"))) {
        print(stdout, ProgramUsage());
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        print(stdout, QStringLiteral("%1 %2\n").arg(QCoreApplication::applicationName(),
                                                    QCoreApplication::applicationVersion()));
        return 0;
    }
    return std::nullopt;
}

bool AsksForTranslation(int argc, char* argv[])
{
    QCommandLineParser parser;
    ParseEarly(parser, argc, argv);
    // The parser records an option's name before it looks for the value, so a final --translate
    // without text still counts; ReadTranslationOptions then reports what is missing.
    return parser.optionNames().contains(kTranslate);
}

// The first failed check decides the answer. The input is read after all checks of the options, so
// a wrong code is reported without waiting for a text to be typed or piped in.
std::variant<TranslationOptions, QString> ReadTranslationOptions(const QStringList& arguments, QIODevice& input)
{
    QCommandLineParser parser;
    AddProgramOptions(parser);
    if (!parser.parse(arguments))
        return parser.errorText();
    // Without quotes, --translate Good morning takes "Good" as the text and leaves "morning" over,
    // which the message names.
    if (!parser.positionalArguments().isEmpty()) {
        return QCoreApplication::translate("CommandLine",
                                           "Unexpected argument \"%1\": put a text of several words in quotes.")
            .arg(parser.positionalArguments().constFirst());
    }
    if (parser.isSet(kTranslateSelection)) {
        return QCoreApplication::translate("CommandLine", "--translate and --translate-selection cannot be combined.");
    }
    // Neither language has a default; even automatic detection must be asked for with --from auto.
    if (!parser.isSet(kFrom) || !parser.isSet(kTo)) {
        return QCoreApplication::translate("CommandLine",
                                           "--translate needs the language of the text (--from) and the language to "
                                           "translate into (--to).");
    }
    const LanguageRecords& catalogue = Catalogue();
    TranslationOptions options;
    // Pairing each option with the field it fills lets one loop check both codes and name the
    // right option in the error.
    for (const auto& [option, code] : {std::pair(kFrom, &options.sourceCode), std::pair(kTo, &options.targetCode)}) {
        const QString given = parser.value(option);
        // Only the source may be automatic: AUTO in any letter case is stored in the constant's
        // spelling, while the value of --to always goes through the catalogue.
        if (option == kFrom && IsAutomaticSource(given.toLower())) {
            *code = QString::fromUtf16(kAutomaticSource);
            continue;
        }
        // Any letter case; the catalogue's spelling goes on.
        const TTransLan* known = FindCatalogueCode(catalogue, given, Qt::CaseInsensitive);
        if (!known) {
            // This form of arg() fills all three places in one pass, so a given code that itself
            // contains %2 is shown as typed.
            return QCoreApplication::translate("CommandLine",
                                               "\"%1\" (--%2) is not a language code; the codes are: %3.")
                .arg(given, option, CatalogueCodes(catalogue));
        }
        *code = known->LanCode;
    }
    options.text = parser.value(kTranslate);
    if (options.text == kStandardInput) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless); // a cut sequence too
        // readAll() waits for the end of the input. decode() works only when its result is
        // assigned to the string, so hasError() must be asked after this line.
        options.text = utf8.decode(input.readAll());
        if (utf8.hasError())
            return QCoreApplication::translate("CommandLine", "The standard input is not UTF-8 text.");
    }
    // Covers both the argument and the input. Trimming serves the test alone: the text goes on
    // with its own spaces and line breaks.
    if (options.text.trimmed().isEmpty())
        return QCoreApplication::translate("CommandLine", "There is no text to translate.");
    return options;
}
