/*
 * Describes the month grid, the toolbar pictures and two window buttons to assistive technology
 * through Qt's accessibility interfaces. Once the factory is installed, Qt asks it for an
 * interface when a widget is first queried; the grid's interface in turn makes one interface per
 * day cell on demand. Cell answers are worked out from the grid's current model and plan, so they
 * need no refreshing, but a change still has to be announced. The two announce functions do that
 * by raising events on the grid widget with a cell number as the child index, so event numbers,
 * child indexes and the model's cell numbers must stay the same thing.
 */
#include "ui/main/AccessibleControls.h"

#include "ui/main/PictureBox.h"
#include "ui/model/LocaleNames.h"
#include "ui/model/MonthModel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include <array>

namespace {

// One day cell of the grid. It holds no facts of its own: every answer is asked of the
// grid's model and plan when it is asked, so it is never stale.
class GridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    GridCellAccessible(PictureBox* grid, int cell) : grid_(grid), cell_(cell) {}

    // The interface can outlive the widget, since Qt's registry holds it: once the grid is
    // destroyed the guarded pointer is null, and clients learn from this that the cell is dead.
    bool isValid() const override { return grid_; }
    // A cell is painted by the grid and has no QObject of its own, which is why events about it
    // are sent through the grid with a child index.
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
        // Blank cells have no valid date and get an empty name; they still exist as children so
        // that the table stays rectangular.
        const QDate day = date();
        return day.isValid() ? grid_->model().dayFacts(day.day()).accessibleName() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!grid_)
            return {};
        // The plan's rectangle is in the grid's own coordinates, while accessibility clients
        // expect screen coordinates, so the corner is mapped and the size kept.
        const QRect inside = grid_->plan().geometry.cellRect(columnIndex(), rowIndex());
        return QRect(grid_->mapToGlobal(inside.topLeft()), inside.size());
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.readOnly = true;
        if (!grid_ || !grid_->isVisible()) {
            s.invisible = true;
            return s;
        }
        if (!date().isValid())
            return s; // a blank cell before the 1st or after the last day
        s.focusable = true;
        s.selectable = true;
        s.selected = isSelected();
        // Keyboard focus belongs to the grid widget as a whole; the selected day stands in for it,
        // so at most one cell reports focus, and none does while the focus is elsewhere.
        s.focused = s.selected && grid_->hasFocus();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast to the exact base matters: with two base classes the table-cell part lies at
        // another address than the object's start, and a void pointer loses the type that would
        // correct it.
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface*>(this)
                   : nullptr;
    }

    bool isSelected() const override {
        // The validity test comes first because two null QDates compare equal: without it, every
        // blank cell would count as selected whenever the model had no valid selected date.
        return grid_ && date().isValid() && date() == grid_->model().selectedDate();
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    // Inverse of the row and column arithmetic in cellAt: with seven columns, cell 17 is column 3
    // (17 % 7) of row 2 (17 / 7), both counted from 0.
    int columnIndex() const override { return cell_ % MonthModel::kColumns; }
    int rowIndex() const override { return cell_ / MonthModel::kColumns; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QDate date() const { return grid_ ? grid_->model().dateForCell(cell_) : QDate(); }

    // Guarded pointer, not owned; it turns null when the grid is destroyed, and the methods that
    // use it test it first.
    QPointer<PictureBox> grid_;
    int cell_;
};

// picMain as a table of the model's 42 cells, row-major like the model's cell indexes,
// with the weekday names as column descriptions.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(PictureBox* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    // Registered interfaces belong to Qt's registry, not to this object, so the cells must be
    // handed back by id here or they would stay registered after the grid's interface is gone. An
    // id of 0 marks a cell nobody asked for.
    ~GridAccessible() override {
        for (const QAccessible::Id id : cells_)
            if (id)
                QAccessible::deleteAccessibleInterface(id);
    }

    PictureBox* grid() const { return static_cast<PictureBox*>(widget()); }

    QString text(QAccessible::Text t) const override {
        // A name set explicitly on the widget wins; the month's words are the fallback, read from
        // the model at each call so they follow the month shown.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return grid()->model().monthWords();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return MonthModel::kCells; }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= MonthModel::kCells)
            return nullptr;
        // Cells are made on first request and remembered by id, so repeated queries return the
        // same interface and clients can compare pointers. The reference lets the new id be stored
        // straight into the array.
        QAccessible::Id& id = cells_[size_t(index)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(new GridCellAccessible(grid(), index));
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Looks only among cells already made: a pointer to a cell that was never created cannot
        // exist, and the search creates none.
        for (int i = 0; i < MonthModel::kCells; ++i)
            if (cells_[size_t(i)] && QAccessible::accessibleInterface(cells_[size_t(i)]) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The point arrives in screen coordinates. A hit on anything but a day cell gives null,
        // leaving the grid itself as the object under the point.
        const GridHit hit = hitTestPlan(grid()->plan(), grid()->mapFromGlobal(QPoint(x, y)));
        return hit.kind == GridHit::Kind::Cell ? child(hit.cell) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        // With no selected cell the index is negative, and child turns that into null.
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
        // Both bounds are needed, since a column too large would otherwise slip into the next row:
        // row 1, column 7 would give index 14, the first cell of row 2.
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
        // Columns count from 0 and weekday names from 1, so column 0 asks for weekday 1, Sunday.
        return LocaleNames::weekdayName(column + 1);
    }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return MonthModel::kColumns; }
    int rowCount() const override { return MonthModel::kRows; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    // One day is selected, and the keys and clicks choose it: rows and columns cannot be.
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    int selectedCell() const {
        const MonthModel& model = grid()->model();
        // Negative when the selected date has no cell in the month shown; callers test for that or
        // pass it to child, which rejects it.
        return model.cellForDate(model.selectedDate());
    }

    // Registry ids by cell index, 0 until the cell is first asked for. Mutable because the const
    // method child fills it.
    mutable std::array<QAccessible::Id, MonthModel::kCells> cells_{};
};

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
        if (action != pressAction())
            return;
        // Through the picture's own mouse events, so a press is exactly a click.
        QWidget* picture = widget();
        const QPointF centre = QRectF(picture->rect()).center();
        const QPointF global = picture->mapToGlobal(centre);
        // sendEvent delivers each event before returning, so the press is handled in full before
        // the release. The release names the left button as its cause but lists no button as still
        // held, as a real one does.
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
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return windowButtonName(button()->text());
        // A tooltip that says what the name says is not said twice.
        if (t == QAccessible::Description && widget()->toolTip() == text(QAccessible::Name))
            return {};
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        // As with a real click, click does nothing while the button is disabled.
        if (action == pressAction())
            button()->click();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Matches by object type, and for labels and buttons by object name too, so renaming those widgets
// silently gives them back Qt's standard interface. The class name Qt passes is not used.
QAccessibleInterface* controlsFactory(const QString&, QObject* object) {
    if (auto* grid = qobject_cast<PictureBox*>(object))
        return new GridAccessible(grid);
    if (auto* picture = qobject_cast<QLabel*>(object);
        picture && picture->objectName() == QLatin1StringView("Image2"))
        return new ToolbarPictureAccessible(picture);
    if (auto* button = qobject_cast<QPushButton*>(object);
        button && (button->objectName() == QLatin1StringView("Command1") ||
                   button->objectName() == QLatin1StringView("Command2")))
        return new WindowButtonAccessible(button);
    // Null means not ours: Qt goes on to its other factories.
    return nullptr;
}

// The event names the grid and a child index; Qt finds the cell by calling child with that index,
// so the cell's interface is created then if need be.
void notifyCell(PictureBox& grid, QAccessible::Event type, int cell) {
    QAccessibleEvent event(&grid, type);
    event.setChild(cell);
    QAccessible::updateAccessibility(&event);
}

} // namespace

void installAccessibleControls() {
    // A function-local static is initialised once, so repeated calls install the factory a single
    // time.
    static const bool installed = [] {
        QAccessible::installFactory(controlsFactory);
        return true;
    }();
    (void)installed;
}

// Compares the whole caption, so "↗" gives "放大窗口", while a caption that is not in the table is
// returned unchanged as its own name.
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
    return caption;
}

// Call it after the model has taken the new selection, with the date selected earlier in `before`.
// Moving from the 5th to the 8th of one month sends SelectionRemove for the 5th's cell, then
// SelectionAdd for the 8th's, then Focus if the grid has it.
void announceGridSelection(PictureBox& grid, const MonthModel& model, QDate before) {
    // With no assistive technology listening, the announcements, up to one per cell, are skipped.
    if (!QAccessible::isActive())
        return;
    const int previous = model.cellForDate(before);
    // The old date has no cell in the month now shown, so there is nothing to deselect.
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
    if (grid.hasFocus())
        notifyCell(grid, QAccessible::Focus, selected);
}

// For when the grid gains focus with the selection unchanged: Qt's own focus event concerns the
// widget, and this one points clients at the selected day.
void announceGridFocus(PictureBox& grid, const MonthModel& model) {
    if (!QAccessible::isActive())
        return;
    if (const int selected = model.cellForDate(model.selectedDate()); selected >= 0)
        notifyCell(grid, QAccessible::Focus, selected);
}
