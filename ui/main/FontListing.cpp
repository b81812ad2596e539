#include "ui/main/FontListing.h"

#include "ui/main/FontFilter.h"
#include "ui/main/FontSource.h"

#include <QTimer>

#include <utility>

namespace {
// Progress is shown and events are served this often, not after every font.
constexpr int kProgressMs = 50;
} // namespace

bool savedFontUsable(const FontSource& fonts, const QString& family) {
    return !family.isEmpty() && fontPassesFilter(family) && fonts.writesSimplifiedChinese(family);
}

FontListing::FontListing(std::shared_ptr<const FontSource> fonts, QObject* parent)
    : QObject(parent), fonts_(std::move(fonts)) {}

void FontListing::start() {
    state_ = State::Running;
    next_ = 0;
    count_ = fonts_->count();
    families_.clear();
    sinceProgress_.start();
    takeNames();
}

void FontListing::stop() {
    if (state_ == State::Running)
        state_ = State::Stopped;
}

// Takes names until progress is due, reports it and goes on from the event loop, so
// whatever the progress report asked for (a close, a redraw) is served first.
void FontListing::takeNames() {
    if (state_ != State::Running)
        return;
    while (next_ < count_) {
        const int i = next_++;
        const QString name = fonts_->name(i);
        const QString family = familyWithoutFoundry(name);
        if (fontPassesFilter(family) && fonts_->writesSimplifiedChinese(name))
            families_ << family;
        if (i == 0 || next_ == count_ || sinceProgress_.hasExpired(kProgressMs)) {
            emit progress(next_, count_);
            sinceProgress_.restart();
            QTimer::singleShot(0, this,
                               next_ < count_ ? &FontListing::takeNames : &FontListing::finish);
            return;
        }
    }
    QTimer::singleShot(0, this, &FontListing::finish); // no fonts at all
}

void FontListing::finish() {
    if (state_ != State::Running)
        return;
    state_ = State::Finished;
    emit finished(sortedFamilies(std::exchange(families_, {})));
}
