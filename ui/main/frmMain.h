// frmMain: the main window. It owns the month model, the text collections and the
// information window, and wires the user's events to the plain functions of DateMoves,
// WindowLayout and FontFilter and to the model; picMain draws from the model.
#pragma once

#include "ui/info/DayInfo.h"
#include "ui/info/frmInfo.h"
#include "ui/main/DateMoves.h"
#include "ui/main/UserSettings.h"
#include "ui/model/MonthModel.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class FontSource;
class PictureBox;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSettings;
class QTimer;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    // What the window takes from the system; tests replace any of them.
    struct WebAddresses {
        QUrl homePage; // 访问官网
        QUrl update;   // 版本更新
    };
    struct Services {
        std::shared_ptr<const Clock> clock;       // default: the system's local date
        std::shared_ptr<const FontSource> fonts;  // default: the installed fonts
        std::function<bool(const QUrl&)> openUrl; // default: the desktop's handler
        std::shared_ptr<QSettings> settings;      // what is kept between runs; none: nothing
        std::optional<WebAddresses> webAddresses; // default: the build settings
    };

    explicit frmMain(Services services = {}, QWidget* parent = nullptr);
    ~frmMain() override;

    // Start-up: shows both windows on today's month, centres them, then lists the fonts
    // while serving events. Returns when the list is complete or the window was closed.
    void Load();

    // Draws the displayed month, the title and the day information afresh.
    void ReDrawCalendar();

    // Toolbar and menu moves 0..4 (previous year, previous month, next month, next year,
    // today); the move, then a redraw.
    void Image2_Click(int index);

    // The shown month and the selected day, as the moves take them.
    DateState dateState() const;
    // Shows a date as if the user had moved there.
    void showDate(int year, int month, int day);
    const MonthModel& model() const { return model_; }
    bool infoHidden() const { return bInfoHidden_; }
    bool enlarged() const { return enlarge_.enlarged; }
    // True once the font listing has ended or been asked to stop.
    bool fontsStopped() const { return bStopFonts_; }
    // The smallest client size of the window: its size before it was first shown.
    QSize minimumClientSize() const { return minimumClient_; }
    frmInfo* info() const { return info_; }
    PictureBox* grid() const { return picMain_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildControls();
    void picMain_KeyDown(int key);
    void picMain_MouseDown(Qt::MouseButton button, QPointF position);
    void Combo1_Click();
    void Command1_Click();
    void Command2_Click();
    void mnuViewShowInfo_Click();
    void openWebLink(const QUrl& url);
    void Timer1_Timer();
    void startKeeper(int ticks);
    void checkToday();
    void armMidnight();
    // "↗" and "←" act on the normal window: from a maximized one they restore it first.
    // True when the window is normal now; otherwise `act` runs once it is restored.
    bool restoreFromMaximized(void (frmMain::*act)());
    void runPendingAct();
    void keepSettings();
    void listFonts();

    void layoutControls();
    void keepMinimumSize();
    void placePicToolbar();
    void sizePicMain();
    void dockInfo();
    void keepInfoVisibility();
    void centrePair();
    void setOuterSize(QSize outer);
    int infoFrameWidth() const;
    void UpdateDayInfo(const QString& title);
    // Shows the state's month with its day selected, and redraws.
    void select(const DateState& state);
    QSize defaultGridGrowth(QSize designClient);

    Services services_;
    // The shown month, its selection, today and, from Load on, the built-in schedule
    // with the user's holidays.txt over it.
    MonthModel model_;
    TextCollections texts_;
    bool bStopFonts_ = false;
    bool bInfoHidden_ = false;
    std::array<bool, 2> bBtnDown_{false, false};
    struct {
        bool enlarged = false;
        QSize saved; // outer size before enlarging
        // Enlarged before the window manager told the frame (a kept state at start-up):
        // both sizes are set again once the frame is known.
        bool beforeFrame = false;
    } enlarge_;
    QSize minimumClient_;
    QSize designClient_; // the design size, the smallest the window may take
    // Keeper ticks left to centre the pair again once the window manager has told the
    // frame size (X11 tells it only after the window is mapped).
    int centreWhenFramed_ = 0;
    // Ticks the keeper still runs; it runs only for a moment after a move, a resize or a
    // change of state, and stops itself.
    int keeperTicks_ = 0;
    bool loaded_ = false;
    void (frmMain::*pendingAct_)() = nullptr; // waits for the window to be restored
    QSize filledSize_;                        // its outer size while maximized
    UserSettings kept_;
    double dpi_ = 96;

    QPointer<frmInfo> info_;
    PictureBox* picMain_ = nullptr;
    QComboBox* Combo1_ = nullptr;
    QWidget* picToolbar_ = nullptr;
    std::array<QLabel*, 5> Image2_{};
    QLabel* Image1_ = nullptr;
    QLabel* Label1_ = nullptr;
    QLabel* Label2_ = nullptr;
    QPushButton* Command1_ = nullptr;
    QPushButton* Command2_ = nullptr;
    QAction* mnuCalendarLastMonth_ = nullptr;
    QAction* mnuCalendarNextMonth_ = nullptr;
    QAction* mnuViewShowInfo_ = nullptr;
    QAction* homePage_ = nullptr;
    QAction* update_ = nullptr;
    QTimer* Timer1_ = nullptr;
    QTimer* midnight_ = nullptr;
};
