// frmInfo: the side window with the selected day's information. A tool window of fixed
// size with a close button but no minimize or maximize button, holding one read-only,
// word-wrapping text box. The user's close asks the main window to hide it; the main
// window docks it, shows and hides it, and closes it when the program ends.
#pragma once

#include <QFont>
#include <QList>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QPlainTextEdit;

// The text box's font: "宋体" at `points` (9 by design) when it writes `line` within
// `width` pixels; else the first installed face of `fallbacks` that does at that size;
// else "宋体" made smaller half a point at a time until it does, down to two thirds of it.
QFont fittingFont(const QString& line, int width, const QStringList& fallbacks, qreal points = 9);
// How many times the design's sizes the information window takes for the system font
// `font`: its size over the design's 9 points, never less than 1.
qreal fontScale(const QFont& font);
// Chinese faces Debian packages whose Latin is half-width, best first.
QStringList halfWidthChineseFaces();

// The lines of `after` that differ from `before`: lines [first, first + removed) of
// `before` give way to `inserted`, the lines before and after that run being the same in
// both. An unchanged text gives nothing to remove or insert.
struct ChangedLines {
    qsizetype first = 0;
    qsizetype removed = 0;
    QStringList inserted;
};
ChangedLines changedLines(const QStringList& before, const QStringList& after);

// `line` as the box shows it: in a list of short words parted by spaces (宜, 忌, the
// gods' names) each word's characters are held together with WORD JOINERs (U+2060), so
// the line wraps only between words, never inside one ("沐|浴"); any other line as it is.
QString wordsHeldTogether(const QString& line);
inline constexpr char16_t kWordJoiner = u'\u2060';

// What a reading key does in the text box once it has the keyboard: the box is read, not
// edited, so Page Up/Down, Home/End and the arrows at the edge of what is shown move the
// view (and the caret with it, for screen readers), as in a browser or a pager.
enum class ReadingKey { None, PageUp, PageDown, Start, End, LineUp, LineDown, Menu };
ReadingKey readingKeyOf(int key, Qt::KeyboardModifiers modifiers);

class frmInfo : public QWidget {
    Q_OBJECT
public:
    // A line of the box as it is shown: its text, and its top and height in the box's
    // viewport (wrapped lines included).
    struct ShownLine {
        QString text;
        qreal top = 0;
        qreal height = 0;
    };

    explicit frmInfo(QWidget* owner = nullptr);

    // Replaces the whole text (CR LF line breaks).
    void setText(const QString& text);
    // The text exactly as last set, line breaks included.
    QString text() const { return text_; }

    QPlainTextEdit* Text1() const { return text1_; }
    // Its client width at the design's size for the system font; docking narrows it at
    // most where a screen has no room.
    int designWidth() const { return designWidth_; }

    // Closes the window on the program's behalf; the only close it accepts.
    void unload();

signals:
    // The user closed the window (×, Alt+F4): it stays open until the owner hides it.
    void hideRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void offerNoMaximize();
    void fitFont();
    bool read(ReadingKey key);
    int lineAt(int y) const;
    void replaceLines(const QStringList& lines);
    // The lines shown from the start of the box, down to its bottom.
    QList<ShownLine> shownLines() const;

    QPlainTextEdit* text1_;
    int designWidth_ = 0;
    QString text_;
    QStringList lines_{QString()}; // the box's lines as shown; an empty box has one
    mutable std::optional<qreal> firstLineTop_; // in the viewport, the box at its start
    bool unloading_ = false;
};

// Where the box's picture of `after` differs from that of `before`, in a viewport of that
// width.
QRegion changedArea(const QList<frmInfo::ShownLine>& before,
                    const QList<frmInfo::ShownLine>& after, int width);
