#pragma once

#include <QString>

#include <optional>

class LanguageDetector;

// Whether a text is, for sure, in another language than the source chosen for it.
// Only prose is judged: names, numbers, addresses, code and mixed text are never called
// a mismatch, nor languages that are easily told apart wrongly (Norwegian and Danish,
// Serbian and Croatian, Malay and Indonesian, ...).

// How much of a text is looked at, at most: detection costs the same for a long text.
inline constexpr qsizetype kMismatchSampleLength = 2048;
// How much prose a sample needs before it is judged: letters of prose words, a Chinese,
// Japanese or Korean character counted as kWideLetterWeight letters.
inline constexpr int kMismatchMinimumWeight = 40;
inline constexpr int kWideLetterWeight = 3;
// How sure the detector must be: the share of the prose in the detected language.
inline constexpr double kMismatchMinimumConfidence = 0.9;

// The prose of a text's beginning as the detector gets it: words of letters only, in
// their order. Left out: addresses (web, mail), words with digits, underscores or inner
// capitals (code, product names), capitalised words of the cased scripts (names).
// Empty when the beginning is mostly not prose.
QString ProseSample(const QString& text);
// The weight of a sample: see kMismatchMinimumWeight.
int ProseWeight(const QString& sample);
// Whether two codes name one language as far as a mismatch goes: the spellings of one
// language are one (the Chinese codes among them), and so is each group of languages the
// detector confuses (both from the language table).
bool SameLanguageForMismatch(const QString& sourceCode, const QString& detectedCode);

// The language the text is in when the detector is sure it is not the source language;
// nothing otherwise.
std::optional<QString> MismatchedLanguage(LanguageDetector& detector, const QString& text, const QString& sourceCode);
