// One running program per user and display: a later start on the same display hands over
// to the running one, which comes to the front, and then ends.
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QWidget;

// The part of the instance name that tells displays apart: the Wayland display for the
// "wayland" platform, the X11 display (without its screen number) for "xcb", otherwise the
// platform's name; only letters, digits, '.', '_' and '-', at most 64 characters.
QString displayTag(const QString& platformName, const QString& waylandDisplay,
                   const QString& x11Display);

// The local-socket name of the running instance of `appId` for the current user on the
// display this process uses (QGuiApplication::platformName() and the environment).
// On Unix a path in a directory of the user's own: `appId` under XDG_RUNTIME_DIR when that
// is the user's and closed to others, else under the user's cache directory; the
// directory is made with mode 0700 and used only when it is a real directory, the user's,
// and open to nobody else. Empty when no such place exists. Elsewhere a pipe name with the
// user's name.
QString instanceServerName(const QString& appId);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Claim {
        Running,       // this process is the instance now and listens for later starts
        HandedOver,    // the running instance answered and comes to the front
        NotAnswering,  // an instance runs but did not answer in time
        Alone          // no safe name or no listening: this process runs without the rule
    };

    // `answerMs`: how long a later start waits for the running instance's answer;
    // `requestMs`: how long the running instance waits for a connection's request.
    explicit SingleInstance(QString serverName, QObject* parent = nullptr, int answerMs = 1000,
                            int requestMs = 500);
    ~SingleInstance() override;

    // Decides once which of the four this start is. A socket left by a killed instance is
    // removed, so it never blocks a start; a live instance's name is never removed.
    Claim claim();

    // Why claim() gave Alone, for the warning.
    QString failure() const { return failure_; }

signals:
    // A later start asked this instance to show its windows.
    void activationRequested();

private:
    class Server;
    void requestActivation();

    QString serverName_;
    int answerMs_;
    int requestMs_;
    QString failure_;
    std::unique_ptr<Server> server_;
    bool activationPending_ = false;
};

// Shows `window` in front: restored when minimized (keeping a maximized state), raised and
// activated.
void bringToFront(QWidget& window);
