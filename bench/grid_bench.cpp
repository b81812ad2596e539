// One whole offscreen redraw of the month grid as a key causes it: the plan of the month,
// its painting into a picture of the widget's size, and the title. At the default size
// and enlarged to a full 1024 x 768 screen; and a 16000 x 16000 grid, painted through a
// screen-sized window onto it as the toolkit does for the visible part.
#include "ui/main/MonthPainter.h"
#include "ui/main/MonthPlan.h"
#include "ui/model/AgendaBook.h"
#include "ui/model/MonthModel.h"

#include "agenda/Ical.h"
#include "full_agenda.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QImage screenPicture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780); // 96 dpi
    image.setDotsPerMeterY(3780);
    return image;
}

// Pages through the days of crowded months, one day per iteration, like the arrow keys.
// An empty picture size stands for the default window's; an empty painted size for the
// whole picture.
void redraw(benchmark::State& state, QSize picture, QSize painted) {
    const QFont base = QApplication::font();
    const QImage probe = screenPicture({1, 1});
    const QSize defaultPicture = minimumGridPicture(base, &probe);
    const QSize size = picture.isEmpty() ? defaultPicture : picture;
    QImage image = screenPicture(painted.isEmpty() ? size : painted);
    const QFont font = fittedGridFont(base, QSizeF(size), QSizeF(defaultPicture), &image);
    MonthModel model(std::make_shared<FixedClock>(QDate(2024, 2, 14)));
    int day = 0;
    for (auto _ : state) {
        day = day % 29 + 1;
        model.select(2024, 2, day);
        const MonthPlan plan = planMonth(model, QSizeF(size), font, &image);
        QPainter painter(&image);
        paintMonth(painter, plan);
        painter.end();
        benchmark::DoNotOptimize(model.title());
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["picture_w"] = size.width();
    state.counters["picture_h"] = size.height();
}

// What the widget paints on a key: only the cells the move changed, clipped as the
// toolkit clips the paint event.
void keyRedraw(benchmark::State& state, QSize picture) {
    const QFont base = QApplication::font();
    const QImage probe = screenPicture({1, 1});
    const QSize defaultPicture = minimumGridPicture(base, &probe);
    const QSize size = picture.isEmpty() ? defaultPicture : picture;
    QImage image = screenPicture(size);
    const QFont font = fittedGridFont(base, QSizeF(size), QSizeF(defaultPicture), &image);
    MonthModel model(std::make_shared<FixedClock>(QDate(2024, 2, 14)));
    model.select(2024, 2, 1);
    CellLayouts layouts; // the widget's own, as picMain keeps it
    MonthPlan shown = planMonth(model, QSizeF(size), font, &image, &layouts);
    int day = 1;
    for (auto _ : state) {
        day = day % 29 + 1;
        model.select(2024, 2, day);
        MonthPlan plan = planMonth(model, QSizeF(size), font, &image, &layouts);
        const QRegion area = changedArea(shown, plan);
        shown = std::move(plan);
        QPainter painter(&image);
        painter.setClipRegion(area);
        paintMonth(painter, shown, area);
        painter.end();
        benchmark::DoNotOptimize(model.title());
        benchmark::DoNotOptimize(image.constBits());
    }
}

// A store folder holding the benchmarks' 1,000 events, one file each (none: empty).
struct FullStore {
    QTemporaryDir dir;
    explicit FullStore(bool full = true) {
        std::vector<agenda::Event> events = full ? bench::fullAgenda(false) : std::vector<agenda::Event>{};
        for (size_t i = 0; i < events.size(); ++i) {
            events[i].uid = "bench-" + std::to_string(i);
            const std::string text = agenda::writeCalendar({events[i]});
            QFile file(
                dir.filePath(QString::fromStdString(events[i].uid) + QStringLiteral(".ics")));
            if (!file.open(QIODevice::WriteOnly) ||
                file.write(text.data(), qint64(text.size())) < 0 || !file.flush())
                std::abort();
        }
    }
};

// Reading the 1,000 events of the store, as the window does after its first paint.
void BM_AgendaLoad(benchmark::State& state) {
    FullStore store;
    AgendaBook book(store.dir.path());
    for (auto _ : state) {
        book.reload();
        benchmark::DoNotOptimize(book.events().data());
    }
    state.counters["events"] = double(book.events().size());
}

// A month move (Page Down) plans a month the agenda has not been asked about: its
// events are expanded afresh. Arg 1: the 1,000 events (100 lunar rules); 0: none.
void BM_PlanNextMonth(benchmark::State& state) {
    FullStore store(state.range(0) != 0);
    AgendaBook book(store.dir.path());
    book.reload();
    const QFont base = QApplication::font();
    const QImage probe = screenPicture({1, 1});
    const QSize size = minimumGridPicture(base, &probe);
    QImage image = screenPicture(size);
    MonthModel model(std::make_shared<FixedClock>(QDate(2024, 2, 14)));
    model.setAgenda(&book);
    int months = 0;
    int marked = 0;
    for (auto _ : state) {
        months = (months + 1) % 240;
        model.select(2010 + months / 12, 1 + months % 12, 1);
        const MonthPlan plan = planMonth(model, QSizeF(size), base, &image);
        for (const DayCell& cell : plan.cells)
            marked += !cell.agendaMark.isEmpty();
        benchmark::DoNotOptimize(plan.cells.data());
    }
    state.counters["marked_per_month"] =
        benchmark::Counter(double(marked) / double(state.iterations()));
}

void BM_KeyDefault(benchmark::State& state) {
    keyRedraw(state, {});
}
void BM_KeyEnlarged(benchmark::State& state) {
    keyRedraw(state, QSize(1024, 688));
}

void BM_RedrawDefault(benchmark::State& state) {
    redraw(state, {}, {});
}
// The enlarged main window on a 1024 x 768 screen: the whole screen below the controls.
void BM_RedrawEnlarged(benchmark::State& state) {
    redraw(state, QSize(1024, 688), {});
}
void BM_RedrawHugeWindow(benchmark::State& state) {
    redraw(state, QSize(16000, 16000), QSize(1024, 768));
}

} // namespace

BENCHMARK(BM_RedrawDefault)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawEnlarged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RedrawHugeWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyDefault)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyEnlarged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AgendaLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanNextMonth)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
