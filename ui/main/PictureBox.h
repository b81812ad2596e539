// picMain: the month grid's surface. It plans the model's month for its own size and font
// (again on every resize) and paints the plan in paintEvent, so a repaint shows exactly
// what was drawn without planning again, and memory stays with the toolkit's backing
// store whatever the widget's size. Tooltips and hit tests ask the same plan and model.
#pragma once

#include "ui/main/DateMoves.h"
#include "ui/main/MonthPlan.h"

#include <QDate>
#include <QFont>
#include <QPointF>
#include <QSize>
#include <QWidget>

class MonthModel;

class PictureBox : public QWidget {
    Q_OBJECT
public:
    // The model outlives the widget.
    explicit PictureBox(const MonthModel& model, QWidget* parent = nullptr);

    const MonthModel& model() const { return model_; }

    // The grid font as chosen (its size is that of the default window).
    QString FontName() const { return font_.family(); }
    void setFontName(const QString& family);
    QFont drawingFont() const { return font_; }

    // The picture size at which the grid font has its own size; larger pictures grow it.
    void setDefaultPictureSize(QSize size) { defaultPicture_ = size; }
    QSize defaultPictureSize() const { return defaultPicture_; }
    // The grid font at the growth the present size gives it.
    QFont gridFont() const;

    // Plans the model's month afresh and repaints what changed; what was drawn before
    // is gone.
    void redraw();
    const MonthPlan& plan() const { return plan_; }
    // How many drawings have been shown, to tell a redraw from a repaint.
    int drawingCount() const { return drawings_; }

signals:
    void keyDown(int key);
    void mouseDown(Qt::MouseButton button, QPointF position);
    // The wheel turned far enough for `months` month moves (negative: back).
    void wheelMonths(int months);
    // The second press of a double click (the first was a mouseDown).
    void doubleClicked(QPointF position);
    // After the first paint of the widget.
    void firstPainted();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    const MonthModel& model_;
    QFont font_;
    QSize defaultPicture_;
    MonthPlan plan_;
    CellLayouts layouts_;
    int drawings_ = 0;
    bool painted_ = false;
    QDate announced_; // the selection screen readers were last told of
    WheelSteps wheel_;
    mutable struct {
        QSize size;
        QFont base;
        QSize defaultPicture;
        QFont font;
    } fitted_;
};
