// The listing of the installed fonts for the grid's font chooser: the names that pass the
// font filter and write Simplified Chinese, each family once, in the chooser's order. It
// runs a part at a time from the event loop, so both windows stay usable while a long
// list is read, and never enters the event loop itself: a close in the meantime stops
// it, and nothing is reported after that.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <memory>

class FontSource;

// Whether the family saved as the grid's font is taken again at start-up: it is named, the
// font filter passes it and the font writes Simplified Chinese (one that is gone writes
// nothing). Otherwise the grid keeps its default.
bool savedFontUsable(const FontSource& fonts, const QString& family);

class FontListing final : public QObject {
    Q_OBJECT
public:
    FontListing(std::shared_ptr<const FontSource> fonts, QObject* parent);

    // Takes the first name at once and the rest from the event loop.
    void start();
    // Ends a running listing; it reports nothing more.
    void stop();
    // True from start() until the list is reported or the listing stopped.
    bool running() const { return state_ == State::Running; }

signals:
    // `done` of `count` names taken: after the first, about every kProgressMs, and after
    // the last.
    void progress(int done, int count);
    // The families, sorted for the chooser; once, after the last progress has been
    // served by the event loop.
    void finished(const QStringList& families);

private:
    enum class State { Idle, Running, Stopped, Finished };
    void takeNames();
    void finish();

    std::shared_ptr<const FontSource> fonts_;
    State state_ = State::Idle;
    int next_ = 0;
    int count_ = 0;
    QStringList families_;
    QElapsedTimer sinceProgress_;
};
