#pragma once

#include <QString>

// The online translation server's API key, kept in the keyring. A key the user wrote
// into the settings file in clear (section Services, UpstreamApiKey) is moved into the
// keyring at start-up and only that line is rewritten, as a marker naming the entry;
// every other line of the file stays as it was.
//
// Returns the key to use: the keyring's when the file holds a marker (empty when the
// entry is missing or unreadable), the clear key otherwise. When the keyring cannot be
// reached the clear key is used and left where the user put it.
QString ProtectedUpstreamApiKey(const QString& settingsPath);

// Keyring entry of the upstream API key.
inline constexpr char16_t kUpstreamKeyEntry[] = u"upstream-api-key";
