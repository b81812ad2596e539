#include "ui/info/frmInfo.h"

#include "ui/Design.h"
#include "ui/FontFamilies.h"
#include "ui/Twips.h"

#include <QCloseEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {
constexpr qreal kInfoPointSize = 9;
constexpr qreal kSmallestPointSize = 6;

// Qt's raster engine hands a fill of more than about 96 rows to its thread pool and waits
// for it; the text's scroll bar, as tall as the window and drawn anew whenever the day's
// text changes its length, would wake those threads several times on every key. It is
// drawn in bands of 64 rows instead, all on this thread. Each band is a paint of the
// whole bar within the band, as the toolkit clips a paint event (a clip of the painter
// would not do: the style replaces it with its own), so the pixels are the same.
class BandedScrollBar final : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void paintEvent(QPaintEvent* event) override {
        constexpr int kBand = 64;
        QPaintEngine* engine = nullptr;
        {
            const QPainter probe(this);
            engine = probe.paintEngine();
        }
        // The area being painted, in the device's pixels.
        const QRegion area = engine ? engine->systemClip() : QRegion();
        const QRect bounds = area.boundingRect();
        if (bounds.height() <= kBand)
            return QScrollBar::paintEvent(event);
        for (int top = bounds.top(); top <= bounds.bottom(); top += kBand) {
            engine->setSystemClip(area & QRect(bounds.left(), top, bounds.width(), kBand));
            QScrollBar::paintEvent(event);
        }
        engine->setSystemClip(area);
    }
};
} // namespace

QStringList halfWidthChineseFaces() {
    // Chinese faces whose Latin, "=" included, is half the width of a Chinese character.
    return {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Sans Mono CJK SC"),
            QStringLiteral("WenQuanYi Zen Hei Mono"), QStringLiteral("WenQuanYi Micro Hei Mono")};
}

QFont fittingFont(const QString& line, int width, const QStringList& fallbacks, qreal points) {
    const auto fits = [&line, width](const QFont& font) {
        return QFontMetrics(font).horizontalAdvance(line) <= width;
    };
    QFont songti(QStringLiteral("宋体"));
    songti.setPointSizeF(points);
    if (fits(songti))
        return songti;
    for (const QString& family : fallbacks) {
        if (!fontFamilyInstalled(family))
            continue; // Qt would quietly take another face
        QFont font(family);
        font.setPointSizeF(points);
        if (fits(font))
            return font;
    }
    const qreal smallest = points * kSmallestPointSize / kInfoPointSize;
    while (!fits(songti) && songti.pointSizeF() - 0.5 >= smallest)
        songti.setPointSizeF(songti.pointSizeF() - 0.5);
    return songti;
}

qreal fontScale(const QFont& font) {
    // The size the user set, not the face's nearest one: the same for every locale.
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    return points > kInfoPointSize ? points / kInfoPointSize : 1.0;
}

ChangedLines changedLines(const QStringList& before, const QStringList& after) {
    // The longest same run at the start, then at the end of what is left.
    const qsizetype shorter = qMin(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head &&
           before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    return {head, before.size() - head - tail, after.mid(head, after.size() - head - tail)};
}

namespace {

// The box of the text: what is copied from it is the text itself, without the joiners
// that hold its list words together.
class InfoTextBox final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    QMimeData* createMimeDataFromSelection() const override {
        auto* data = new QMimeData;
        data->setText(textCursor().selection().toPlainText().remove(QChar(kWordJoiner)));
        return data;
    }
};

constexpr qsizetype kLongestListWord = 8; // 进人口, 吉神宜趋：天德: a list word, not prose

} // namespace

QString wordsHeldTogether(const QString& line) {
    const QStringList words = line.split(QLatin1Char(' '));
    if (words.size() < 3)
        return line;
    for (const QString& word : words)
        if (word.size() > kLongestListWord)
            return line;
    QStringList held;
    for (const QString& word : words) {
        QString joined;
        for (qsizetype i = 0; i < word.size(); ++i) {
            if (i > 0 && !word[i - 1].isHighSurrogate())
                joined += QChar(kWordJoiner);
            joined += word[i];
        }
        held << joined;
    }
    return held.join(QLatin1Char(' '));
}

frmInfo::frmInfo(QWidget* owner)
    : QWidget(owner,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      text1_(new InfoTextBox(this)) {
    setObjectName(QStringLiteral("frmInfo"));
    setWindowTitle(QStringLiteral("日程信息"));
    // Docking shows it again and again; it must not take the focus from the grid.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The design's size and font at the default system font, larger with a larger one.
    const qreal scale = fontScale(font());
    designWidth_ =
        int(std::lround(Twips::toPixels(Design::infoClient.width(), logicalDpiX()) * scale));
    setFixedSize(designWidth_, Twips::toPixels(Design::infoClient.height(), logicalDpiY()));

    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setReadOnly(true);
    // A caret in the read-only text, so it can be read line by line from the keyboard.
    text1_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text1_->setAccessibleName(QStringLiteral("日程信息"));
    // Texts are replaced line by line below; nothing is ever to be undone.
    text1_->document()->setUndoRedoEnabled(false);
    text1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text1_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text1_->setVerticalScrollBar(new BandedScrollBar(Qt::Vertical));
    text1_->setGeometry(rect());
    text1_->ensurePolished();
    fitFont();
    setText(QStringLiteral("Text1"));
    offerNoMaximize();
    // Its reading keys come before the main window's shortcuts on the same keys (Page
    // Up/Down turn the month there, Home goes to today).
    text1_->installEventFilter(this);
}

ReadingKey readingKeyOf(int key, Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers plain = modifiers & ~Qt::KeypadModifier;
    if (plain == Qt::ShiftModifier && key == Qt::Key_F10)
        return ReadingKey::Menu;
    if (plain != Qt::NoModifier && plain != Qt::ControlModifier)
        return ReadingKey::None; // Shift: selecting, as the box does by itself
    switch (key) {
    // With Ctrl they stay the main window's moves by a year.
    case Qt::Key_PageUp:
        return plain == Qt::NoModifier ? ReadingKey::PageUp : ReadingKey::None;
    case Qt::Key_PageDown:
        return plain == Qt::NoModifier ? ReadingKey::PageDown : ReadingKey::None;
    case Qt::Key_Home:
        return ReadingKey::Start;
    case Qt::Key_End:
        return ReadingKey::End;
    case Qt::Key_Up:
        return plain == Qt::NoModifier ? ReadingKey::LineUp : ReadingKey::None;
    case Qt::Key_Down:
        return plain == Qt::NoModifier ? ReadingKey::LineDown : ReadingKey::None;
    default:
        return ReadingKey::None;
    }
}

bool frmInfo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text1_ && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const ReadingKey key = readingKeyOf(keyEvent->key(), keyEvent->modifiers());
        if (key != ReadingKey::None && key != ReadingKey::LineUp && key != ReadingKey::LineDown &&
            event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the key press comes here, not to a shortcut
            return true;
        }
        if (event->type() == QEvent::KeyPress && read(key))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The bar's number (its unit is a laid-out line) of the line at `y` in the viewport.
int frmInfo::lineAt(int y) const {
    const QTextCursor at = text1_->cursorForPosition(QPoint(0, y));
    const QTextBlock block = at.block();
    const QTextLine line = block.layout()->lineForTextPosition(at.positionInBlock());
    return block.firstLineNumber() + (line.isValid() ? line.lineNumber() : 0);
}

// Does what `key` does to the box; false where the box's own handling is right.
bool frmInfo::read(ReadingKey key) {
    QScrollBar* bar = text1_->verticalScrollBar();
    QWidget* viewport = text1_->viewport();
    // The caret goes to the first line the view then shows, where reading goes on.
    const auto caretToTop = [this, viewport] {
        text1_->setTextCursor(text1_->cursorForPosition(QPoint(0, 1)));
        viewport->update();
    };
    // The bar counts lines, a line not laid out yet as one; paging by its page step would
    // skip the wrapped lines below. A page on, the line at the bottom comes to the top; a
    // page back, the line at the top goes to the bottom.
    switch (key) {
    case ReadingKey::PageDown:
        bar->setValue(lineAt(viewport->height() - 1));
        caretToTop();
        return true;
    case ReadingKey::PageUp: {
        auto* layout = text1_->document()->documentLayout();
        QTextBlock block = text1_->cursorForPosition(QPoint(0, 1)).block();
        for (int n = 0; n < bar->pageStep() && block.isValid(); ++n, block = block.previous())
            layout->blockBoundingRect(block); // laid out, so its lines are counted
        bar->setValue(std::max(0, lineAt(1) - (bar->pageStep() - 1)));
        caretToTop();
        return true;
    }
    case ReadingKey::Start:
    case ReadingKey::End: {
        QTextCursor caret = text1_->textCursor();
        caret.movePosition(key == ReadingKey::Start ? QTextCursor::Start : QTextCursor::End);
        text1_->setTextCursor(caret);
        bar->triggerAction(key == ReadingKey::Start ? QAbstractSlider::SliderToMinimum
                                                    : QAbstractSlider::SliderToMaximum);
        return true;
    }
    case ReadingKey::LineUp:
    case ReadingKey::LineDown: {
        // On a line the view does not show (scrolled away with the bar or the wheel) the
        // caret first comes back into the view; at its edge the view moves on a line.
        const QRect caret = text1_->cursorRect();
        if (caret.bottom() < 0 || caret.top() >= viewport->height()) {
            caretToTop();
            return true;
        }
        return false; // the box moves the caret a line and keeps it in view
    }
    case ReadingKey::Menu: {
        const QPoint at = text1_->cursorRect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &menu);
        return true;
    }
    case ReadingKey::None:
        return false;
    }
    return false;
}

void frmInfo::offerNoMaximize() {
    // The size is fixed, so a maximize button could do nothing, yet openbox draws one on
    // a utility window (it ignores the Motif hints for buttons); on a toolbar window it
    // draws none. Qt's xcb plugin takes extra window types from this property of the
    // native window, read when the window's flags change; the utility type stays after
    // it for the window managers that do not know the toolbar type. Other platforms
    // ignore the property.
    if (QGuiApplication::platformName() != QLatin1StringView("xcb"))
        return;
    create();
    QWindow* window = windowHandle();
    if (!window)
        return;
    constexpr int kX11ToolbarType = 0x000008;
    window->setProperty("_q_xcb_wm_window_type", kX11ToolbarType);
    const Qt::WindowFlags flags = window->flags();
    window->setFlags(flags ^ Qt::WindowMaximizeButtonHint);
    window->setFlags(flags);
}

void frmInfo::setText(const QString& text) {
    // The same day's text again (a key that moves nothing) costs no new layout.
    if (text == text_)
        return;
    text_ = text;
    QString shown = text;
    // The box breaks lines at LF; a CR left in would show as a stray mark.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // What else the box takes as a line break, as one, so its lines are these lines.
    for (const QChar other :
         {QChar(u'\r'), QChar(QChar::ParagraphSeparator), QChar(u'\xFDD0'), QChar(u'\xFDD1')})
        shown.replace(other, QLatin1Char('\n'));
    // Replacing the text repaints the tall scroll bar (and the frame with it) even when
    // nothing of it changes; it is repainted only when its range or place did.
    QScrollBar* bar = text1_->verticalScrollBar();
    const auto barState = [bar] {
        return std::tuple(bar->minimum(), bar->maximum(), bar->pageStep(), bar->value());
    };
    const auto before = barState();
    // The box repaints all it shows after any edit of more than one line; a text shown
    // from its start, with nothing selected, only needs the lines that moved or changed.
    const QTextCursor cursor = text1_->textCursor();
    const bool fromTheStart = bar->value() == 0 && cursor.position() == 0 && !cursor.hasSelection();
    const QList<ShownLine> linesBefore = fromTheStart ? shownLines() : QList<ShownLine>();
    QWidget* viewport = text1_->viewport();
    const bool barWasDisabled = bar->testAttribute(Qt::WA_UpdatesDisabled);
    const bool viewportWasDisabled = viewport->testAttribute(Qt::WA_UpdatesDisabled);
    bar->setAttribute(Qt::WA_UpdatesDisabled, true);
    viewport->setAttribute(Qt::WA_UpdatesDisabled, true);
    QStringList lines = shown.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = wordsHeldTogether(line);
    replaceLines(lines);
    // Lay out now the lines the box shows from its start, so the range is settled before
    // it is compared. The lines below wait until they are scrolled to: the day's text is
    // several screens long, and laying it out whole was two fifths of a key's work. The
    // box lays out its last screen itself, for the range. (Which lines are laid out
    // sets the range: a line not laid out counts as one.)
    if (auto* layout =
            qobject_cast<QPlainTextDocumentLayout*>(text1_->document()->documentLayout())) {
        const qreal screen = viewport->height();
        qreal height = 0;
        for (QTextBlock block = text1_->document()->begin(); block.isValid() && height <= screen;
             block = block.next())
            height += layout->blockBoundingRect(block).height();
    }
    const QList<ShownLine> linesAfter = shownLines();
    bar->setAttribute(Qt::WA_UpdatesDisabled, barWasDisabled);
    viewport->setAttribute(Qt::WA_UpdatesDisabled, viewportWasDisabled);
    if (barState() != before)
        bar->update();
    viewport->update(fromTheStart ? changedArea(linesBefore, linesAfter, viewport->width())
                                  : QRegion(viewport->rect()));
}

QList<frmInfo::ShownLine> frmInfo::shownLines() const {
    QList<ShownLine> lines;
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(text1_->document()->documentLayout());
    QTextBlock block = text1_->document()->begin();
    if (!layout || !block.isValid())
        return lines;
    // Placed as the box paints them: one below the other from where the first one is
    // when the box shows its start, which is the same for every text (asking the box
    // where that is lays out its first line again).
    if (!firstLineTop_)
        firstLineTop_ = text1_->cursorRect(QTextCursor(block)).top();
    const qreal screen = text1_->viewport()->height();
    qreal top = *firstLineTop_;
    for (; block.isValid() && top < screen; block = block.next()) {
        const qreal height = layout->blockBoundingRect(block).height();
        lines.push_back({block.text(), top, height});
        top += height;
    }
    return lines;
}

QRegion changedArea(const QList<frmInfo::ShownLine>& before,
                    const QList<frmInfo::ShownLine>& after, int width) {
    // Where a line is not the same text at the same place and height, both where it
    // was and where it is now; below the last line of the shorter list, everything.
    const auto band = [width](const frmInfo::ShownLine& line) {
        return QRectF(0, line.top, width, line.height).toAlignedRect();
    };
    QRegion area;
    const qsizetype common = qMin(before.size(), after.size());
    for (qsizetype i = 0; i < common; ++i) {
        const frmInfo::ShownLine& a = before[i];
        const frmInfo::ShownLine& b = after[i];
        if (a.text != b.text || a.top != b.top || a.height != b.height)
            area += band(a) | band(b);
    }
    if (before.size() != after.size()) {
        qreal top = 0;
        if (common > 0)
            top = qMin(before[common - 1].top + before[common - 1].height,
                       after[common - 1].top + after[common - 1].height);
        area += QRectF(0, top, width, 1e6).toAlignedRect();
    }
    return area;
}

// Consecutive days share most of their text (the star sign's and the animal's records):
// only the lines that differ are replaced, so the others keep their layout. The box then
// shows the new text from its start, with nothing selected, as a text set whole would.
void frmInfo::replaceLines(const QStringList& lines) {
    QTextDocument* document = text1_->document();
    const ChangedLines change = changedLines(lines_, lines);
    lines_ = lines;
    QTextCursor cursor(document);
    // One edit: the box lays the changed lines out once, after it, and not each line
    // again as the next is inserted.
    cursor.beginEditBlock();
    if (change.first > 0) {
        // From the end of the last same line at the start: each line goes with the break
        // before it.
        const QTextBlock last = document->findBlockByNumber(int(change.first - 1));
        cursor.setPosition(last.position() + last.length() - 1);
        if (change.removed > 0) {
            const QTextBlock end =
                document->findBlockByNumber(int(change.first + change.removed - 1));
            cursor.setPosition(end.position() + end.length() - 1, QTextCursor::KeepAnchor);
        }
        cursor.insertText(change.inserted.isEmpty()
                              ? QString()
                              : QLatin1Char('\n') + change.inserted.join(QLatin1Char('\n')));
    } else {
        // Nothing the same at the start: each line goes with the break after it, up to
        // the first same line at the end, or the whole text when none is the same.
        const bool sameEnd = change.removed < document->blockCount();
        int end = 0;
        if (change.removed > 0) {
            const QTextBlock last = document->findBlockByNumber(int(change.removed - 1));
            end = last.position() + last.length() - (sameEnd ? 0 : 1);
        }
        QString text = change.inserted.join(QLatin1Char('\n'));
        if (sameEnd && !change.inserted.isEmpty())
            text += QLatin1Char('\n');
        // The new lines go in after the old ones, which then go: lines inserted at the
        // start would carry the box's cursor to their end, and putting it back at the
        // start would lay out every line it passed.
        cursor.setPosition(end);
        cursor.insertText(text);
        cursor.setPosition(0);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    // Moving the cursor makes the box show it, which costs a layout: only when it moved.
    if (const QTextCursor shown = text1_->textCursor();
        shown.position() != 0 || shown.hasSelection())
        text1_->setTextCursor(QTextCursor(document));
    text1_->verticalScrollBar()->setValue(0);
}

void frmInfo::unload() {
    unloading_ = true;
    close();
}

void frmInfo::closeEvent(QCloseEvent* event) {
    // Requests from the window system (×, Alt+F4, the window manager's close) come from
    // the user, who means to hide it: the main window does that, as its menu item does.
    // Only the program's own unload closes the window.
    if (unloading_) {
        event->accept();
    } else {
        event->ignore();
        emit hideRequested();
    }
}

void frmInfo::resizeEvent(QResizeEvent* event) {
    text1_->setGeometry(rect());
    if (event->size().width() != event->oldSize().width())
        fitFont();
    QWidget::resizeEvent(event);
}

// The day text's "=" rules are 35 characters long and must each stay on one line, also
// where a small screen narrows the window.
void frmInfo::fitFont() {
    const int lineWidth = width() - 2 * text1_->frameWidth() -
                          style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, text1_) -
                          2 * int(std::ceil(text1_->document()->documentMargin()));
    const QFont fitted = fittingFont(QString(35, QLatin1Char('=')), lineWidth,
                                     halfWidthChineseFaces(), kInfoPointSize * fontScale(font()));
    if (fitted != text1_->font())
        text1_->setFont(fitted);
}
