// Passwords in the desktop's keyring (Qt Keychain: Secret Service on Linux, Credential
// Manager on Windows), one entry per account; never written anywhere else.
#pragma once

#include <QString>

#include <optional>

namespace caldav {

enum class KeyringResult { Done, NotFound, NoKeyring };

// The service name entries are filed under in the keyring.
inline const QString kKeyringService = QStringLiteral("澄星万年历 CalDAV");

KeyringResult storePassword(const QString& accountId, const QString& password, QString* error);
KeyringResult readPassword(const QString& accountId, QString* password, QString* error);
KeyringResult removePassword(const QString& accountId, QString* error);

} // namespace caldav
