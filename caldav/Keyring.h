// Passwords in the desktop's keyring (Qt Keychain: Secret Service on Linux, Credential
// Manager on Windows), one entry per account; never written anywhere else.
#pragma once

#include <QString>

#include <optional>

namespace caldav {

enum class KeyringResult { Done, NotFound, NoKeyring };

// The service name entries were filed under before each was labelled with its account.
inline const QString kKeyringService = QStringLiteral("澄星万年历 CalDAV");

// Where an entry is: the account's id, and "user@server" for the entry's name in the
// keyring's own windows ("澄星万年历 CalDAV（alice@dav.example.org）").
struct KeyringEntry {
    QString accountId;
    QString owner;
};

QString keyringService(const KeyringEntry& entry);

KeyringResult storePassword(const KeyringEntry& entry, const QString& password, QString* error);
// Also finds an entry stored under the unlabelled name, and files it under the labelled one.
KeyringResult readPassword(const KeyringEntry& entry, QString* password, QString* error);
KeyringResult removePassword(const KeyringEntry& entry, QString* error);

} // namespace caldav
