#include "ui/main/PictureBox.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

PictureBox::PictureBox(QWidget* parent) : QWidget(parent), font_(QWidget::font()) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    ensureImage();
}

// The image follows the widget's size; what was drawn stays where it was.
void PictureBox::ensureImage() {
    const qreal ratio = devicePixelRatioF();
    const QSize pixels(std::max(1, int(std::ceil(width() * ratio))),
                       std::max(1, int(std::ceil(height() * ratio))));
    if (image_.size() == pixels && qFuzzyCompare(image_.devicePixelRatio(), ratio))
        return;
    QImage grown(pixels, QImage::Format_RGB32);
    grown.setDevicePixelRatio(ratio);
    // Text is measured and drawn at the screen's DPI, so point sizes match the widgets.
    const int dotsPerMeterX = int(std::lround(logicalDpiX() / 0.0254));
    const int dotsPerMeterY = int(std::lround(logicalDpiY() / 0.0254));
    grown.setDotsPerMeterX(dotsPerMeterX);
    grown.setDotsPerMeterY(dotsPerMeterY);
    grown.fill(backColor_);
    if (!image_.isNull()) {
        QPainter painter(&grown);
        painter.drawImage(QPointF(0, 0), image_);
    }
    image_ = std::move(grown);
}

void PictureBox::Cls() {
    ensureImage();
    image_.fill(backColor_);
    currentX_ = 0;
    currentY_ = 0;
    update();
}

void PictureBox::Line(QPointF from, QPointF to) {
    ensureImage();
    QPainter painter(&image_);
    painter.setPen(QPen(foreColor_, 0));
    painter.drawLine(from, to);
    update();
}

void PictureBox::FillRect(QPointF from, QPointF to) {
    ensureImage();
    QPainter painter(&image_);
    painter.fillRect(QRectF(from, to).normalized(), foreColor_);
    update();
}

void PictureBox::Print(const QString& text) {
    ensureImage();
    {
        QPainter painter(&image_);
        painter.setFont(font_);
        painter.setPen(foreColor_);
        const QFontMetricsF metrics(font_, &image_);
        painter.drawText(QPointF(currentX_, currentY_ + metrics.ascent()), text);
    }
    currentX_ = 0;
    currentY_ += TextHeight(text);
    update();
}

float PictureBox::TextHeight(const QString& text) const {
    Q_UNUSED(text); // every line of a font is equally high
    return float(QFontMetrics(font_, &image_).height());
}

void PictureBox::setFontName(const QString& family) {
    font_.setFamily(family);
    font_.setFamilies({family});
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.drawImage(event->rect(), image_,
                      QRectF(QPointF(event->rect().topLeft()) * image_.devicePixelRatio(),
                             QSizeF(event->rect().size()) * image_.devicePixelRatio()));
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    ensureImage();
    QWidget::resizeEvent(event);
}

void PictureBox::keyPressEvent(QKeyEvent* event) {
    emit keyDown(event->key());
    event->accept();
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    emit mouseDown(event->button(), event->position());
    event->accept();
}
