#pragma once

// How the program and the services it talks to meet on the wire: the paths, the headers
// and the result page's markers, named once for the clients and for the built-in service.

// The JSON service: GET, its fields (v, q, langpair) in the query.
inline constexpr char kTranslatePath[] = "/ajax/services/language/translate";
inline constexpr char kDetectPath[] = "/ajax/services/language/detect";
// The web form: POST to the root, its fields (sl, tl, text, ...) in the body.
inline constexpr char kWebFormPath[] = "/";

// The result page's markers, letter case significant: the translation lies between them.
inline constexpr char16_t kResultStartMarker[] = u"<span id=result_box";
inline constexpr char16_t kResultEndMarker[] = u"<div id=gt-res-tools";

// The token every request to the built-in service carries.
inline constexpr char kServiceTokenHeader[] = "X-Tramlex-Token";
// Who answered a web form's request or why none did (ServiceOutcome, as its header value).
inline constexpr char kOutcomeHeader[] = "X-Tramlex-Outcome";

// The plain channel: the program's own requests to its built-in service. POST of a JSON
// object; the answer is JSON lines (see plainchannel.h), so that it may come in parts.
inline constexpr char kPlainTranslatePath[] = "/tramlex/v1/translate";
inline constexpr char kPlainDetectPath[] = "/tramlex/v1/detect";
inline constexpr char kPlainRequestType[] = "application/json";
inline constexpr char kPlainAnswerType[] = "application/x-ndjson";

// How the outcome names the word-by-word gloss that stands in for a translation no engine
// gives (see ServiceOutcome::engine).
inline constexpr char kGlossEngineId[] = "gloss";
