// The reasons that come from the C library (strerror) and from Qt (a QFile's, a network
// reply's or a TLS handshake's errorString) are English; every message of the program is
// Chinese. These say the common ones in Chinese and keep the detail they carry (a host's
// name, the server's answer, what is wrong with a certificate).
#pragma once

#include <QString>

// `text` with each reason it names said in Chinese; what it does not know stays as it is.
// Safe on text that is already Chinese, and on a whole message ("无法打开 a.ics：No such
// file or directory" gives "无法打开 a.ics：文件或文件夹不存在").
QString chineseReason(const QString& text);

// The C library's reason for the error number `code` (errno), in Chinese.
QString systemReason(int code);
