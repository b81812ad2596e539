// A window that blocks its GUI thread for a given time shortly after its first paint,
// then draws once more: what xwatch --probe must report as a stall of about that time
// and a last drawing after it.
//
// Usage: stall_window MS
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

class StallWindow : public QWidget {
public:
    explicit StallWindow(int stallMs) : stallMs_(stallMs) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), painted_ ? Qt::darkGreen : Qt::white);
        if (firstPaint_) {
            firstPaint_ = false;
            // Long enough after the paint for it to be on the screen and seen there.
            QTimer::singleShot(50, this, [this] {
                std::this_thread::sleep_for(std::chrono::milliseconds(stallMs_));
                painted_ = true;
                update();
            });
        }
    }

private:
    int stallMs_;
    bool firstPaint_ = true;
    bool painted_ = false;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    StallWindow window(argc > 1 ? std::atoi(argv[1]) : 0);
    window.setWindowTitle(QStringLiteral("stall window"));
    window.resize(320, 200);
    window.show();
    return app.exec();
}
