#pragma once

// A translation for scripts, without any window or display (tramlex --translate TEXT
// --from CODE --to CODE): the translation on standard output as UTF-8 with one line break
// after it, exit code 0. A refusal or failure: the sentence the window would show, in the
// interface language of the user's preferences, on standard error, exit code 1. Options
// that cannot be taken: the reason and the usage on standard error, exit code 2.
//
// The program of this session translates when it runs (asked on the session bus, never
// started through it); otherwise this process does, with the settings and the built-in
// service the window would use.
int TranslateFromCommandLine(int& argc, char* argv[]);
