// picMain: a picture box with persistent drawing. Everything is drawn into an image of
// the widget's size, and paint events only copy that image, so a repaint never redraws
// the month and later drawing covers earlier drawing exactly as it was made.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QWidget>

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    // Inner size in pixels.
    float ScaleWidth() const { return float(width()); }
    float ScaleHeight() const { return float(height()); }

    void setBackColor(const QColor& colour) { backColor_ = colour; }
    void setForeColor(const QColor& colour) { foreColor_ = colour; }
    QColor foreColor() const { return foreColor_; }

    // Fills the whole picture with the background colour; the text position goes to 0, 0.
    void Cls();
    void Line(QPointF from, QPointF to);
    // Filled rectangle between two corners in the drawing colour.
    void FillRect(QPointF from, QPointF to);

    void setCurrentX(float x) { currentX_ = x; }
    void setCurrentY(float y) { currentY_ = y; }
    float currentX() const { return currentX_; }
    float currentY() const { return currentY_; }
    // Prints at the text position and moves it to the start of the next line.
    void Print(const QString& text);
    // Line height of a text in the current font, in pixels.
    float TextHeight(const QString& text) const;

    QString FontName() const { return font_.family(); }
    void setFontName(const QString& family);
    bool FontBold() const { return font_.bold(); }
    void setFontBold(bool bold) { font_.setBold(bold); }
    QFont drawingFont() const { return font_; }

    const QImage& image() const { return image_; }

signals:
    void keyDown(int key);
    void mouseDown(Qt::MouseButton button, QPointF position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ensureImage();

    QImage image_;
    QFont font_;
    QColor backColor_{Qt::white};
    QColor foreColor_{Qt::black};
    float currentX_ = 0;
    float currentY_ = 0;
};
