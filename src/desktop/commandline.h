#pragma once

#include <optional>

class QCommandLineParser;

// The program's command-line options, described once.
void AddProgramOptions(QCommandLineParser& parser);

// Answers --help and --version before any application object or window system exists, so
// that they work without a display: the exit code when the program is to end here,
// nothing when it goes on.
std::optional<int> AnswerWithoutWindows(int argc, char* argv[]);
