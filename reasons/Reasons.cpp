/*
 * Turns English error texts into Chinese by running an ordered table of regular expressions over
 * the whole string, each entry working on what the entries before it left. The table is plain
 * constant data; its expressions are built once, on first use, and shared by later calls. An errno
 * value takes a shorter way: a direct lookup by number, with the C library's text sent through the
 * same table when the number is not listed. Text that no entry matches comes out unchanged, so a
 * gap in the tables shows as English and not as an error.
 */
#include "reasons/Reasons.h"

#include <QRegularExpression>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {

// Plain C strings keep the table constexpr, which QRegularExpression and QString members would not
// allow.
struct Wording {
    // Characters special to a regular expression need escaping here, as in "disabled\\.?";
    // matching is case-sensitive.
    const char* english; // a regular expression; its groups are the detail
    const char* chinese; // \1, \2: the detail
};

// Longer phrases first where one contains another ("Host %1 not found" before "Host not
// found"). The English texts are glibc's strerror and Qt 6's QAbstractSocket, QNetworkReply
// and QSslError texts.
constexpr std::array kWordings{
    // Files (glibc)
    Wording{"No such file or directory", "文件或文件夹不存在"},
    Wording{"Permission denied", "没有权限"},
    Wording{"Operation not permitted", "不允许此操作"},
    Wording{"No space left on device", "磁盘已满"},
    Wording{"Disk quota exceeded", "超出磁盘配额"},
    Wording{"Read-only file system", "文件系统是只读的"},
    Wording{"Is a directory", "这是一个文件夹"},
    Wording{"Not a directory", "路径中有一项不是文件夹"},
    Wording{"File exists", "文件已存在"},
    Wording{"File name too long", "文件名太长"},
    Wording{"Too many open files", "打开的文件太多"},
    Wording{"Input/output error", "读写错误"},
    Wording{"Unknown error", "未知错误"},
    // Sockets and network replies (glibc, Qt)
    Wording{"Connection refused", "连接被拒绝"},
    Wording{"Connection reset by peer", "连接被对方重置"},
    Wording{"Connection timed out", "连接超时"},
    Wording{"Socket operation timed out", "连接超时"},
    Wording{"Network operation timed out", "连接超时"},
    Wording{"Operation canceled", "操作已取消"},
    Wording{"Host (\\S+) not found", "找不到主机 \\1"},
    Wording{"Host not found", "找不到主机"},
    Wording{"Name or service not known", "找不到主机"},
    Wording{"Temporary failure in name resolution", "暂时无法解析主机名"},
    Wording{"Network is unreachable", "网络不可达"},
    Wording{"Network unreachable", "网络不可达"},
    Wording{"No route to host", "没有通往主机的路由"},
    Wording{"Remote host closed connection", "对方关闭了连接"},
    Wording{"Connection closed", "连接已关闭"},
    Wording{"Network access is disabled\\.?", "网络访问已禁用"},
    Wording{"Error transferring (\\S+) - server replied: ", "传输 \\1 时出错，服务器答复："},
    Wording{"Host requires authentication", "服务器要求登录"},
    Wording{"Protocol \"(\\S+)\" is unknown", "不支持的协议 \\1"},
    // The server's own words after its status (RFC 9110's reason phrases).
    Wording{"(?<=服务器答复：)Not Found", "未找到"},
    Wording{"(?<=服务器答复：)Forbidden", "禁止访问"},
    Wording{"(?<=服务器答复：)Unauthorized", "未授权"},
    Wording{"(?<=服务器答复：)Internal Server Error", "服务器内部错误"},
    Wording{"(?<=服务器答复：)Service Unavailable", "服务暂不可用"},
    // TLS and certificates (Qt)
    Wording{"SSL handshake failed:? ?", "安全连接（TLS）失败："},
    Wording{"The issuer certificate of a locally looked up certificate could not be found",
            "证书的颁发者不在系统信任的证书中"},
    Wording{"The issuer certificate could not be found", "找不到证书的颁发者"},
    Wording{"The root certificate of the certificate chain is self-signed, and untrusted",
            "证书链的根证书是自签名的，不受信任"},
    Wording{"The certificate is self-signed, and untrusted", "证书是自签名的，不受信任"},
    Wording{"The certificate has expired", "证书已过期"},
    Wording{"The certificate is not yet valid", "证书尚未生效"},
    Wording{"The certificate has been revoked", "证书已被吊销"},
    Wording{"The host name did not match any of the valid hosts for this certificate",
            "证书与主机名不符"},
    Wording{"No certificates could be verified", "无法验证任何证书"},
    Wording{"The certificate signature could not be decrypted", "无法解开证书的签名"},
    Wording{"The signature of the certificate is invalid", "证书的签名无效"},
    Wording{"The peer did not present any certificate", "对方没有出示证书"},
    Wording{"The certificate chain is too long", "证书链太长"},
    Wording{"The certificate is invalid", "证书无效"},
};

// Keeps the order of kWordings, which chineseReason() depends on. The reference stays valid
// between calls because the table is a function-local static, whose initialization C++ makes
// thread-safe.
const std::array<std::pair<QRegularExpression, QString>, kWordings.size()>& compiled() {
    static const auto table = [] {
        std::array<std::pair<QRegularExpression, QString>, kWordings.size()> out;
        for (size_t i = 0; i < kWordings.size(); ++i)
            out[i] = {QRegularExpression(QString::fromUtf8(kWordings[i].english)),
                      QString::fromUtf8(kWordings[i].chinese)};
        return out;
    }();
    return table;
}

} // namespace

QString chineseReason(const QString& text) {
    QString out = text;
    for (const auto& [english, chinese] : compiled())
        out.replace(english, chinese);
    return out;
}

QString systemReason(int code) {
    // Matching by number does not depend on the language strerror answers in. ENOEXEC and ENOMEM
    // have no entry in kWordings, so they are worded only here; wording found in both tables has
    // to be changed in both to stay the same.
    static constexpr std::pair<int, const char*> kCodes[] = {
        {ENOENT, "文件或文件夹不存在"}, {EACCES, "没有权限"},
        {EPERM, "不允许此操作"},        {ENOSPC, "磁盘已满"},
        {EDQUOT, "超出磁盘配额"},       {EROFS, "文件系统是只读的"},
        {EISDIR, "这是一个文件夹"},     {ENOTDIR, "路径中有一项不是文件夹"},
        {EEXIST, "文件已存在"},         {ENAMETOOLONG, "文件名太长"},
        {EMFILE, "打开的文件太多"},     {EIO, "读写错误"},
        {ECONNREFUSED, "连接被拒绝"},   {ETIMEDOUT, "连接超时"},
        {ENOEXEC, "不是可执行的程序"},  {ENOMEM, "内存不足"},
    };
    for (const auto& [known, chinese] : kCodes)
        if (known == code)
            return QString::fromUtf8(chinese);
    // Codes such as ECONNRESET get their Chinese this way, provided strerror answers in English.
    // With glibc, 9999 gives "Unknown error 9999" and so "未知错误 9999". fromLocal8Bit copies the
    // text at once, before another strerror call can overwrite its buffer.
    return chineseReason(QString::fromLocal8Bit(std::strerror(code)));
}
