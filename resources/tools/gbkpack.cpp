// Turns a UTF-8 text collection (one record per line) into the GBK bytes the program
// embeds: records joined by CR LF. Fails when a character has no GBK form, so a bad
// character stops the build instead of reaching users as a question mark.
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gbkpack INPUT.txt OUTPUT\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "gbkpack: cannot read %s\n", argv[1]);
        return 1;
    }
    QStringDecoder fromUtf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = fromUtf8(in.readAll());
    if (fromUtf8.hasError()) {
        std::fprintf(stderr, "gbkpack: %s is not valid UTF-8\n", argv[1]);
        return 1;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the newline ending the file closes the last record

    QStringEncoder toGbk("GBK");
    if (!toGbk.isValid()) {
        std::fprintf(stderr, "gbkpack: this Qt has no GBK encoder\n");
        return 1;
    }
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray bytes = toGbk(lines[i]);
        if (toGbk.hasError()) {
            for (QChar c : lines[i]) {
                QStringEncoder probe("GBK");
                (void)probe(QString(c));
                if (probe.hasError()) {
                    std::fprintf(stderr, "%s:%lld: character U+%04X has no GBK form\n", argv[1],
                                 static_cast<long long>(i + 1), c.unicode());
                    break;
                }
            }
            return 1;
        }
        if (i > 0)
            out += "\r\n";
        out += bytes;
    }
    QFile outFile(QString::fromLocal8Bit(argv[2]));
    if (!outFile.open(QIODevice::WriteOnly) || outFile.write(out) != out.size()) {
        std::fprintf(stderr, "gbkpack: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
