// picMain: the month grid's surface. It keeps the plan of the last drawing and paints it
// in paintEvent, so a repaint shows exactly what was drawn without redrawing the month,
// and memory stays with the toolkit's backing store whatever the widget's size. Tooltips
// ask the same plan.
#pragma once

#include "ui/main/MonthGrid.h"

#include <QFont>
#include <QPointF>
#include <QSize>
#include <QWidget>

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Inner size in pixels.
    float ScaleWidth() const { return float(width()); }
    float ScaleHeight() const { return float(height()); }

    // The grid font as chosen (its size is that of the default window).
    QString FontName() const { return font_.family(); }
    void setFontName(const QString& family);
    bool FontBold() const { return font_.bold(); }
    QFont drawingFont() const { return font_; }

    // The picture size at which the grid font has its own size; larger pictures grow it.
    void setDefaultPictureSize(QSize size) { defaultPicture_ = size; }
    QSize defaultPictureSize() const { return defaultPicture_; }
    // The grid font at the growth the present size gives it.
    QFont gridFont() const;
    // Line height of a text in the grid font, in pixels.
    float TextHeight(const QString& text) const;

    // Shows a new drawing; what was drawn before is gone.
    void setPlan(MonthPlan plan);
    const MonthPlan& plan() const { return plan_; }
    // How many drawings have been shown, to tell a redraw from a repaint.
    int drawingCount() const { return drawings_; }

signals:
    void keyDown(int key);
    void mouseDown(Qt::MouseButton button, QPointF position);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QFont font_;
    QSize defaultPicture_;
    MonthPlan plan_;
    int drawings_ = 0;
    mutable struct {
        QSize size;
        QFont base;
        QSize defaultPicture;
        QFont font;
    } fitted_;
};
