/*
 * Tells screen readers what the program's own controls are: the month picture as a table of day
 * cells, toolbar pictures as buttons, the day text without its joiners and rule lines. Qt hands an
 * object it is asked about to controlsFactory, which picks an adapter by type or object name and
 * returns null to leave the object to Qt's own adapters. The adapters ask their widget at each
 * question, so the announce functions only need to report that something changed. Qt keeps an
 * interface once made, so the factory has to be installed before these widgets are first asked
 * about.
 */
#include "ui/main/AccessibleControls.h"

#include "ui/info/frmInfo.h"

#include "ui/main/PictureBox.h"
#include "ui/model/DayFacts.h"
#include "ui/model/LocaleNames.h"
#include "ui/model/MonthModel.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <algorithm>
#include <array>

namespace {

// One day cell of the grid. It holds no facts of its own: every answer is asked of the
// grid's model and plan when it is asked, so it is never stale.
class GridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    GridCellAccessible(PictureBox* grid, int cell) : grid_(grid), cell_(cell) {}

    bool isValid() const override { return grid_; }
    // A cell has no QObject behind it. Events about it are therefore sent as the grid plus a child
    // index, as notifyCell does.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QAccessible::Role role() const override { return QAccessible::Cell; }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !grid_)
            return {};
        const MonthModel& model = grid_->model();
        if (const QDate day = date(); day.isValid())
            return model.dayFacts(day.day()).accessibleName();
        // A cell before the 1st or after the last day: the neighbouring month's day it
        // stands for, so the table reads as the weeks it shows.
        const QDate first(model.year(), model.month(), 1);
        // Counts days from the 1st by the distance between cells. With the 1st in cell 3, cell 0
        // is three days earlier, in the month before, and cell 34 is 31 days later, which after a
        // 31-day month is the next month's 1st.
        const QDate day = first.addDays(cell_ - model.cellForDate(first));
        if (!day.isValid())
            return {};
        // Days of the shown month have returned above, so comparing with the 1st is enough to tell
        // the month before from the month after.
        return dayFactsOf(day, model.today(), &model.schedule()).accessibleName() +
               (day < first ? QStringLiteral("，上个月") : QStringLiteral("，下个月"));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!grid_)
            return {};
        // cellRect takes the column before the row and answers in the grid's own pixels. Readers
        // expect screen pixels, so the corner is mapped and the size kept.
        const QRect inside = grid_->plan().geometry.cellRect(columnIndex(), rowIndex());
        return QRect(grid_->mapToGlobal(inside.topLeft()), inside.size());
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        // A hidden or destroyed grid answers here, before the model is asked for a date.
        if (!grid_ || !grid_->isVisible()) {
            s.invisible = true;
            return s;
        }
        if (!date().isValid())
            return s; // a blank cell before the 1st or after the last day
        s.focusable = true;
        s.selectable = true;
        s.selected = isSelected();
        // The keyboard focus belongs to the grid widget, never to a cell. The selected day stands
        // in for it while the grid has the focus, so the focus a reader follows moves with the
        // selection.
        s.focused = s.selected && grid_->hasFocus();
        return s;
    }
    // The cast is needed: the table cell interface is the second base, at another address than the
    // object's first one, and a void pointer carries no type to correct that later.
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    bool isSelected() const override {
        // The validity test matters because two null dates compare equal: without it every blank
        // cell would count as selected whenever the model had no selected date.
        return grid_ && date().isValid() && date() == grid_->model().selectedDate();
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // Cells run row by row, so with seven columns cell 17 is column 3 of row 2, both counted from
    // 0.
    int columnIndex() const override { return cell_ % MonthModel::kColumns; }
    int rowIndex() const override { return cell_ / MonthModel::kColumns; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QDate date() const { return grid_ ? grid_->model().dateForCell(cell_) : QDate(); }

    // A QPointer turns null when the grid is destroyed, while a reader may still hold this cell.
    // The methods that reach into the grid test it first and answer with something empty.
    QPointer<PictureBox> grid_;
    int cell_;
};

// A weekday name of the grid's header band, the header of its column. Not one of the
// grid's children, which are its 42 cells; the cells and the table name it.
class GridHeaderAccessible : public QAccessibleInterface {
public:
    GridHeaderAccessible(PictureBox* grid, int column) : grid_(grid), column_(column) {}

    bool isValid() const override { return grid_; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return grid_ ? grid_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return grid_ ? QAccessible::queryAccessibleInterface(grid_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QString text(QAccessible::Text t) const override {
        // Columns count from 0 and the weekday names from 1. GridAccessible::columnDescription
        // makes the same shift, and the two must agree or a column would be read under two names.
        return t == QAccessible::Name ? LocaleNames::weekdayName(column_ + 1) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!grid_)
            return {};
        const GridGeometry& geometry = grid_->plan().geometry;
        // A QRect made from two points includes both of them, hence the two subtractions. With
        // column lines at 0 and 60 and the first row line at 20, the band covers x 0 to 59 and y 0
        // to 19, which is 60 by 20, and touches neither the next column nor the first row.
        const QRect band(QPoint(geometry.columnLine(column_), 0),
                         QPoint(geometry.columnLine(column_ + 1) - 1, geometry.rowLine(0) - 1));
        return QRect(grid_->mapToGlobal(band.topLeft()), band.size());
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        s.invisible = !grid_ || !grid_->isVisible();
        return s;
    }

private:
    QPointer<PictureBox> grid_;
    int column_;
};

// picMain as a table of the model's 42 cells, row-major like the model's cell indexes,
// with the weekday names as column descriptions.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(PictureBox* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    // The cells and headers made by child and header are registered with Qt, not owned by a parent
    // object, so they are handed back here by id. An id of 0 belongs to one that was never asked
    // for.
    ~GridAccessible() override {
        for (const QAccessible::Id id : cells_)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        for (const QAccessible::Id id : headers_)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    PictureBox* grid() const { return static_cast<PictureBox*>(widget()); }

    QString text(QAccessible::Text t) const override {
        // A name set on the widget wins. Otherwise the month's words are read from the model at
        // each question, so the name follows the month without being set again.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return grid()->model().monthWords();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return MonthModel::kCells; }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= MonthModel::kCells)
            return nullptr;
        // A cell is made at the first request and the same one returned from then on, since
        // indexOfChild and the readers recognise it by its address. It knows only its index, so it
        // stays good when the month changes.
        QAccessible::Id& id = cells_[size_t(index)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new GridCellAccessible(grid(), index));
        return QAccessible::accessibleInterface(id);
    }
    // Only cells already made can match, because a pointer to a cell exists only after child has
    // made it. A weekday header names this table as its parent yet gives -1 here, as it is not one
    // of the children.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < MonthModel::kCells; ++i)
            if (cells_[size_t(i)] && QAccessible::accessibleInterface(cells_[size_t(i)]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The point comes in screen pixels and is tested against the grid's current plan. A hit on
        // something other than a cell gives null.
        const GridHit hit = hitTestPlan(grid()->plan(), grid()->mapFromGlobal(QPoint(x, y)));
        return hit.kind == GridHit::Kind::Cell ? child(hit.cell) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        // When the selected day is not in the shown month its index is negative, and child turns
        // that into null.
        return grid()->hasFocus() ? child(selectedCell()) : nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        // The column needs its own test: row 0 with column 7 would otherwise pass as cell 7, the
        // first cell of row 1.
        if (row < 0 || row >= MonthModel::kRows || column < 0 || column >= MonthModel::kColumns)
            return nullptr;
        return child(row * MonthModel::kColumns + column);
    }
    int selectedCellCount() const override { return selectedCell() >= 0 ? 1 : 0; }
    QList<QAccessibleInterface*> selectedCells() const override {
        if (const int cell = selectedCell(); cell >= 0)
            return {child(cell)};
        return {};
    }
    QString columnDescription(int column) const override {
        return LocaleNames::weekdayName(column + 1);
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return MonthModel::kColumns; }
    int rowCount() const override { return MonthModel::kRows; }
    QList<int> selectedColumns() const override { return {}; }
    QAccessibleInterface* header(int column) const {
        if (column < 0 || column >= MonthModel::kColumns)
            return nullptr;
        // Made on demand like the cells, but kept under separate ids, because a header must not
        // appear among the children or change their count.
        QAccessible::Id& id = headers_[size_t(column)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new GridHeaderAccessible(grid(), column));
        return QAccessible::accessibleInterface(id);
    }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    // One day is selected, and the keys and clicks choose it: rows and columns cannot be.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Nothing is to be updated here: the table's size is fixed and the cells look their contents
    // up afresh.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    int selectedCell() const {
        const MonthModel& model = grid()->model();
        return model.cellForDate(model.selectedDate());
    }

    // Indexed by the model's cell number. The const query methods fill the slots, hence mutable;
    // the braces set them to 0, which means not made yet.
    mutable std::array<QAccessible::Id, MonthModel::kCells> cells_{};
    mutable std::array<QAccessible::Id, MonthModel::kColumns> headers_{};
};

// Defined after GridAccessible because it needs that class complete.
QList<QAccessibleInterface*> GridCellAccessible::columnHeaderCells() const {
    if (!grid_)
        return {};
    // The cast gives null when the grid's interface is not a GridAccessible, as it would be if Qt
    // had made its own before the factory was installed. The cell then has no header.
    auto* table =
        dynamic_cast<GridAccessible*>(QAccessible::queryAccessibleInterface(grid_.data()));
    QAccessibleInterface* header = table ? table->header(columnIndex()) : nullptr;
    return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
}

// A toolbar picture: a button named by its tooltip, whose press does what a click does.
class ToolbarPictureAccessible : public QAccessibleWidget {
public:
    explicit ToolbarPictureAccessible(QLabel* picture)
        : QAccessibleWidget(picture, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return widget()->toolTip();
        if (t == QAccessible::Description)
            return {}; // the name is already the tooltip
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        // Names of other actions are ignored; actionNames offers the press alone.
        if (action != pressAction())
            return;
        // Through the picture's own mouse events, so a press is exactly a click.
        QWidget* picture = widget();
        const QPointF centre = QRectF(picture->rect()).center();
        const QPointF global = picture->mapToGlobal(centre);
        // sendEvent delivers at once, so the click has been handled when doAction returns. The
        // buttons argument is the state after each event, as with a real mouse: left held after
        // the press, none after the release.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(type, centre, global, Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(picture, &click);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A window button, named by what its caption's arrow does now.
class WindowButtonAccessible : public QAccessibleWidget {
public:
    explicit WindowButtonAccessible(QPushButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QPushButton* button() const { return static_cast<QPushButton*>(widget()); }
    QString text(QAccessible::Text t) const override {
        // The caption is looked up at each question, so when the button changes from "↗" to "↙"
        // its spoken name goes from "放大窗口" to "恢复窗口大小" with nothing else to set.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return windowButtonName(button()->text());
        // A tooltip that says what the name says is not said twice.
        if (t == QAccessible::Description && widget()->toolTip() == text(QAccessible::Name))
            return {};
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        // click() does nothing on a disabled button, so a reader cannot press what the mouse
        // cannot.
        if (action == pressAction())
            button()->click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// The program as a whole, named as its window is captioned rather than by the name its
// settings and data folders are found by ("Calendar"). Not through the application's
// display name: Qt would append that to every window's caption.
class ApplicationAccessible : public QAccessibleApplication {
public:
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return QStringLiteral("澄星万年历");
        return QAccessibleApplication::text(t);
    }
};

// The logo: a picture named by its tooltip (the program's name and version).
class LogoAccessible : public QAccessibleWidget {
public:
    explicit LogoAccessible(QLabel* logo) : QAccessibleWidget(logo, QAccessible::Graphic) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return widget()->toolTip();
        if (t == QAccessible::Description)
            return {};
        return QAccessibleWidget::text(t);
    }
};

// The title's shadow: the same words as the title, so it is not read a second time.
class TitleShadowAccessible : public QAccessibleWidget {
public:
    explicit TitleShadowAccessible(QLabel* shadow)
        : QAccessibleWidget(shadow, QAccessible::StaticText) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Hidden from readers alone; the label is still drawn. ClientAccessible also leaves it out
        // of its children, so a reader walking the window does not come upon it.
        s.invisible = true;
        return s;
    }
};

// The main window's client area without the title's shadow among its children.
class ClientAccessible : public QAccessibleWidget {
public:
    explicit ClientAccessible(QWidget* client) : QAccessibleWidget(client, QAccessible::Client) {}

    int childCount() const override {
        return QAccessibleWidget::childCount() - (shadowIndex() >= 0 ? 1 : 0);
    }
    QAccessibleInterface* child(int index) const override {
        const int shadow = shadowIndex();
        // Indexes from the shadow's place onward are moved up by one. With five real children and
        // the shadow at 2, a reader sees four: 0 and 1 stay, 2 and 3 are the real 3 and 4.
        return QAccessibleWidget::child(shadow >= 0 && index >= shadow ? index + 1 : index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The reverse of child: with the shadow at 2 the real 3 becomes 2, and the shadow itself
        // gives -1. A widget that is no child at all comes back as -1 through the first test.
        const int index = QAccessibleWidget::indexOfChild(child);
        const int shadow = shadowIndex();
        if (shadow < 0 || index < shadow)
            return index;
        return index == shadow ? -1 : index - 1;
    }

private:
    // The base class's childCount and child are named outright because this class's own versions
    // call shadowIndex, and going through them would recurse without end.
    int shadowIndex() const {
        const int count = QAccessibleWidget::childCount();
        for (int i = 0; i < count; ++i)
            if (QAccessibleInterface* child = QAccessibleWidget::child(i);
                child && child->object() &&
                child->object()->objectName() == QLatin1StringView("Label2"))
                return i;
        return -1;
    }
};

// The information window: a frame of its own, named by its caption.
class InfoWindowAccessible : public QAccessibleWidget {
public:
    explicit InfoWindowAccessible(QWidget* window)
        : QAccessibleWidget(window, QAccessible::Window) {}
};

// A notification shown for a moment, whose name is what it says.
class AnnouncementAccessible : public QAccessibleWidget {
public:
    explicit AnnouncementAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Notification) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = false;
        return s;
    }
};

// The day information's text box as its text: the characters of spokenDayText at the
// box's own offsets (its caret and selection), by logical lines however they wrap.
class DayTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit DayTextAccessible(QPlainTextEdit* box)
        : QAccessibleWidget(box, QAccessible::EditableText) {}

    QPlainTextEdit* box() const { return static_cast<QPlainTextEdit*>(widget()); }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.editable = false;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    void selection(int index, int* start, int* end) const override {
        const QTextCursor cursor = box()->textCursor();
        *start = *end = 0;
        // The box has one selection, so an index other than 0, or no selection, gives the empty
        // range 0 to 0. Start and end are in text order whichever way the user dragged.
        if (index == 0 && cursor.hasSelection()) {
            const JoinerOffsets map = offsets();
            *start = map.toReader(cursor.selectionStart());
            *end = map.toReader(cursor.selectionEnd());
        }
    }
    int selectionCount() const override { return box()->textCursor().hasSelection() ? 1 : 0; }
    // A text cursor holds a single selection, so adding one replaces the one before.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override {
        QTextCursor cursor = box()->textCursor();
        cursor.clearSelection();
        box()->setTextCursor(cursor);
    }
    void setSelection(int, int start, int end) override {
        QTextCursor cursor(box()->document());
        // The first call puts anchor and caret together, the second moves the caret alone. The
        // caret therefore ends at `end`, which scrollToSubstring relies on.
        cursor.setPosition(clamped(start));
        cursor.setPosition(clamped(end), QTextCursor::KeepAnchor);
        box()->setTextCursor(cursor);
    }
    int cursorPosition() const override {
        return offsets().toReader(box()->textCursor().position());
    }
    void setCursorPosition(int position) override {
        QTextCursor cursor(box()->document());
        cursor.setPosition(clamped(position));
        box()->setTextCursor(cursor);
    }
    QString text(int start, int end) const override {
        const QString all = spoken();
        // A negative end means the end of the text, and an end before the start gives nothing: of
        // ten characters, (4, -1) gives characters 4 to 9 and (4, 2) an empty string.
        start = qBound(0, start, int(all.size()));
        end = end < 0 ? int(all.size()) : qBound(start, end, int(all.size()));
        return all.mid(start, end - start);
    }
    QString text(QAccessible::Text t) const override { return QAccessibleWidget::text(t); }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const override {
        const QString all = spoken();
        const TextRange range = unitAt(all, offset, type);
        *start = range.start;
        *end = range.end;
        return all.mid(range.start, range.end - range.start);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override {
        const QString all = spoken();
        const TextRange at = unitAt(all, offset, type);
        // The unit before is the one holding the character just ahead of this unit's start. In
        // "ab\ncd\n" the line at offset 4 is 3 to 6, so offset 2 is asked next and gives 0 to 3.
        // At the start of the text the answer is empty.
        const TextRange before = at.start > 0 ? unitAt(all, at.start - 1, type) : TextRange{};
        *start = before.start;
        *end = before.end;
        return all.mid(before.start, before.end - before.start);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override {
        const QString all = spoken();
        const TextRange at = unitAt(all, offset, type);
        // An empty unit has to be caught as well as the last one: asking again at its end would
        // give the same unit, and a reader stepping forward would never get on.
        const TextRange after = at.end < all.size() && at.end > at.start
                                    ? unitAt(all, at.end, type)
                                    : TextRange{int(all.size()), int(all.size())};
        *start = after.start;
        *end = after.end;
        return all.mid(after.start, after.end - after.start);
    }
    int characterCount() const override { return int(spoken().size()); }
    QRect characterRect(int offset) const override {
        QTextCursor cursor(box()->document());
        cursor.setPosition(clamped(offset));
        const QRect left = box()->cursorRect(cursor);
        QRect rect = left;
        // The width is the distance to the caret's place after the character: carets at x 10 and
        // 22 give a right edge of 21, as QRect counts its last pixel in. If the next place is on
        // another row, or there is none, the caret's own rectangle is the answer.
        if (cursor.movePosition(QTextCursor::NextCharacter)) {
            const QRect right = box()->cursorRect(cursor);
            if (right.top() == left.top() && right.left() > left.left())
                rect.setRight(right.left() - 1);
        }
        return QRect(box()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint inside = box()->viewport()->mapFromGlobal(point);
        // cursorForPosition gives the nearest position even for a point outside, so such points
        // must be refused first.
        if (!box()->viewport()->rect().contains(inside))
            return -1;
        return offsets().toReader(box()->cursorForPosition(inside).position());
    }
    void scrollToSubstring(int start, int end) override {
        // ensureCursorVisible follows the box's caret, so the range is selected to bring it into
        // view. The user's caret and selection change with it.
        setSelection(0, start, end);
        box()->ensureCursorVisible();
    }
    // The text has no attributes to tell, so it is reported as one run from start to end, and a
    // reader going from run to run is done after one step.
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QString spoken() const {
        return spokenDayText(box()->document()->toPlainText()).remove(QChar(kWordJoiner));
    }
    // Built from the document at each call, so it fits the text as it is now. It also fits
    // spoken(), because spokenDayText keeps every character's place and the joiners are taken out
    // only afterwards.
    JoinerOffsets offsets() const { return JoinerOffsets(box()->document()->toPlainText()); }
    // A reader's offset as the box's own position.
    int clamped(int offset) const {
        // Limited in the reader's count first and mapped second, so the result always lies within
        // the document. A text cursor ignores a position beyond its end and would stay where it
        // was.
        return offsets().toBox(qBound(0, offset, characterCount()));
    }

    // The half-open range of the unit holding `offset` in the spoken text, shared by the three
    // textAtOffset kinds of question. A boundary type not listed gives an empty range at the
    // offset.
    static TextRange unitAt(const QString& all, int offset, QAccessible::TextBoundaryType type) {
        const int length = int(all.size());
        offset = qBound(0, offset, length);
        switch (type) {
        case QAccessible::NoBoundary:
            return {0, length};
        case QAccessible::LineBoundary:
        case QAccessible::ParagraphBoundary:
            return logicalLineAt(all, offset);
        case QAccessible::CharBoundary:
            return finderUnit(all, offset, QTextBoundaryFinder::Grapheme);
        case QAccessible::WordBoundary:
            return finderUnit(all, offset, QTextBoundaryFinder::Word);
        case QAccessible::SentenceBoundary:
            return finderUnit(all, offset, QTextBoundaryFinder::Sentence);
        }
        return {offset, offset};
    }
    static TextRange finderUnit(const QString& all, int offset,
                                QTextBoundaryFinder::BoundaryType kind) {
        if (offset >= all.size())
            return {int(all.size()), int(all.size())};
        QTextBoundaryFinder finder(kind, all);
        // Searching back from one past the offset finds a boundary at the offset itself; searching
        // from the offset would skip to the unit before. In "ab cd" with words, offset 3 searches
        // back from 4 to 3 and forward from 3 to 5, giving "cd".
        finder.setPosition(offset + 1);
        const qsizetype start = finder.toPreviousBoundary();
        finder.setPosition(offset);
        const qsizetype end = finder.toNextBoundary();
        return {int(qMax<qsizetype>(0, start)), int(end < 0 ? all.size() : end)};
    }
};

// The class name Qt passes is not used; the object decides. Apart from the application and the
// grid, controls are known by their object names, so one renamed elsewhere quietly falls back to
// Qt's adapter.
QAccessibleInterface* controlsFactory(const QString&, QObject* object) {
    if (object && object == QCoreApplication::instance())
        return new ApplicationAccessible;
    if (auto* grid = qobject_cast<PictureBox*>(object))
        return new GridAccessible(grid);
    if (auto* picture = qobject_cast<QLabel*>(object);
        picture && picture->objectName() == QLatin1StringView("Image2"))
        return new ToolbarPictureAccessible(picture);
    if (auto* button = qobject_cast<QPushButton*>(object);
        button && (button->objectName() == QLatin1StringView("Command1") ||
                   button->objectName() == QLatin1StringView("Command2")))
        return new WindowButtonAccessible(button);
    if (auto* label = qobject_cast<QLabel*>(object)) {
        if (label->objectName() == QLatin1StringView("Image1"))
            return new LogoAccessible(label);
        if (label->objectName() == QLatin1StringView("Label2"))
            return new TitleShadowAccessible(label);
    }
    if (auto* box = qobject_cast<QPlainTextEdit*>(object);
        box && box->objectName() == QLatin1StringView("Text1"))
        return new DayTextAccessible(box);
    if (auto* widget = qobject_cast<QWidget*>(object)) {
        const QString name = widget->objectName();
        // Its shadow is looked for when asked, so the area may be asked of before it.
        if (name == QLatin1StringView("client") && !widget->isWindow())
            return new ClientAccessible(widget);
        if (name == QLatin1StringView("frmInfo") && widget->isWindow())
            return new InfoWindowAccessible(widget);
        if (name == QLatin1StringView("announcement"))
            return new AnnouncementAccessible(widget);
    }
    return nullptr;
}

// Qt turns the index into an interface through GridAccessible::child, so `cell` must be one of the
// model's cell indexes.
void notifyCell(PictureBox& grid, QAccessible::Event type, int cell) {
    QAccessibleEvent event(&grid, type);
    event.setChild(cell);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void installAccessibleControls() {
    static const bool installed = [] {
        QAccessible::installFactory(controlsFactory);
        return true;
    }();
    (void)installed;
}

QString windowButtonName(const QString& caption) {
    static const struct {
        const char16_t* caption;
        const char16_t* name;
    } names[] = {{u"↗", u"放大窗口"},
                 {u"↙", u"恢复窗口大小"},
                 {u"←", u"隐藏日程信息"},
                 {u"→", u"显示日程信息"}};
    for (const auto& entry : names)
        if (caption == QStringView(entry.caption))
            return QString::fromUtf16(entry.name);
    // A caption not in the table is its own name, so a new arrow needs an entry above to be spoken
    // in words.
    return caption;
}

// Call this after the model has changed: `before` is the day selected until then, the model
// already holds the new one. Going from the 5th to the 6th of the shown month tells of one cell
// deselected and one selected, while a change of month renames all cells first.
void announceGridSelection(PictureBox& grid, const MonthModel& model, QDate before) {
    if (!QAccessible::isActive())
        return;
    const int previous = model.cellForDate(before);
    if (previous < 0) {
        // Another month: every cell has a new name.
        for (int cell = 0; cell < MonthModel::kCells; ++cell)
            notifyCell(grid, QAccessible::NameChanged, cell);
    } else {
        notifyCell(grid, QAccessible::SelectionRemove, previous);
    }
    const int selected = model.cellForDate(model.selectedDate());
    if (selected < 0)
        return;
    notifyCell(grid, QAccessible::SelectionAdd, selected);
    // Told only while the grid has the keyboard; otherwise a reader would be drawn away from the
    // control the user is in.
    if (grid.hasFocus())
        notifyCell(grid, QAccessible::Focus, selected);
}

void announceGridFocus(PictureBox& grid, const MonthModel& model) {
    if (!QAccessible::isActive())
        return;
    // The focus is reported on the selected day's cell, so the day is read and not just the table.
    // Nothing is said when that day is not in the shown month.
    if (const int selected = model.cellForDate(model.selectedDate()); selected >= 0)
        notifyCell(grid, QAccessible::Focus, selected);
}

void announce(QWidget& window, const QString& text) {
    // Each window keeps one notice and uses it again. Only direct children are searched, so one
    // belonging to a window nested deeper is not taken for this window's.
    auto* notice =
        window.findChild<QWidget*>(QStringLiteral("announcement"), Qt::FindDirectChildrenOnly);
    if (!notice) {
        // One pixel, never drawn and never in the way: only its showing is told.
        notice = new QWidget(&window);
        notice->setObjectName(QStringLiteral("announcement"));
        notice->setAttribute(Qt::WA_TransparentForMouseEvents);
        notice->setFocusPolicy(Qt::NoFocus);
        notice->setGeometry(0, 0, 1, 1);
        notice->hide();
        auto* hide = new QTimer(notice);
        hide->setObjectName(QStringLiteral("announcementHide"));
        hide->setSingleShot(true);
        hide->setInterval(5000);
        QObject::connect(hide, &QTimer::timeout, notice, &QWidget::hide);
    }
    // The name must be in place before the notice is shown, since it is what the reader says.
    notice->setAccessibleName(text);
    // Shown anew each time, which is what readers speak a notification on.
    notice->hide();
    notice->show();
    // start() begins the five seconds again if the timer is already running: with messages at 0
    // and 3 seconds the notice goes away at 8, not at 5.
    if (auto* hide = notice->findChild<QTimer*>(QStringLiteral("announcementHide")))
        hide->start();
}

// Replaces each line made of "=" alone with a spoken word, keeping the length of the text so that
// offsets into it still fit the box. Ten "=" become the three characters of "分隔线" and seven
// blanks.
QString spokenDayText(const QString& text) {
    QString spoken = text;
    qsizetype start = 0;
    while (start <= spoken.size()) {
        qsizetype end = spoken.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = spoken.size();
        const QStringView line = QStringView(spoken).mid(start, end - start);
        // Three is the least length because the word takes three characters; a shorter line would
        // grow and shift every offset after it. The view `line` points into `spoken` and must not
        // be used once the text is replaced below.
        const bool rule = line.size() >= 3 &&
                          std::all_of(line.begin(), line.end(), [](QChar c) { return c == u'='; });
        if (rule) {
            // Said as what it is, as a reader says a separator; the rest of its length blank.
            const QString word = QStringLiteral("分隔线");
            spoken.replace(start, end - start,
                           word + QString(end - start - word.size(), QLatin1Char(' ')));
        }
        // `end` still marks the line break, as the replacement is as long as what it replaced. At
        // the last line this steps past the size and ends the loop.
        start = end + 1;
    }
    return spoken;
}

// Positions are collected in rising order, which the binary search in toReader and the early stop
// in toBox depend on.
JoinerOffsets::JoinerOffsets(const QString& boxText) {
    for (qsizetype i = 0; i < boxText.size(); ++i)
        if (boxText[i] == QChar(kWordJoiner))
            joiners_.push_back(int(i));
}

// Takes off the joiners that lie before the offset. With joiners at 1 and 4, box offset 5 is the
// reader's 3, and box offsets 1 and 2, the two sides of a joiner, are both the reader's 1.
int JoinerOffsets::toReader(int boxOffset) const {
    return boxOffset - int(std::lower_bound(joiners_.begin(), joiners_.end(), boxOffset) - joiners_.begin());
}

// The reverse of toReader. With joiners at 1 and 4, the reader's 1 becomes 2 and 3 becomes 5: a
// joiner exactly at the position is stepped over too, so the result stands before a character the
// reader knows.
int JoinerOffsets::toBox(int readerOffset) const {
    // The reader's n-th character is the box's n-th one that is not a joiner.
    int box = readerOffset;
    for (int joiner : joiners_) {
        if (joiner > box)
            break;
        ++box;
    }
    return box;
}

// A line's range takes in its line break, so lines follow each other without gaps. In "ab\ncd"
// offset 2, the break itself, gives 0 to 3, and offset 3 gives 3 to 5.
TextRange logicalLineAt(const QString& text, int offset) {
    const int length = int(text.size());
    offset = qBound(0, offset, length);
    // Offset 0 is handled apart because lastIndexOf takes -1 to mean the last character and would
    // search the whole text from its end.
    const int start = offset > 0 ? int(text.lastIndexOf(QLatin1Char('\n'), offset - 1)) + 1 : 0;
    const qsizetype next = offset < length ? text.indexOf(QLatin1Char('\n'), offset) : -1;
    return {start, next < 0 ? length : int(next) + 1};
}
