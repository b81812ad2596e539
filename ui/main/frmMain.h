// frmMain: the main window. It owns the month model, the text collections and the
// information window, and wires the user's events on its controls (MainControls) to the
// plain functions of DateMoves, to the model, to the placement of the two windows
// (WindowPair), to the font listing (FontListing), to WebLinks and to the date dialog
// (GoToDateDialog); picMain draws from the model.
#pragma once

#include "ui/info/DayInfo.h"
#include "ui/info/frmInfo.h"
#include "ui/main/DateMoves.h"
#include "ui/main/GoToDateDialog.h"
#include "ui/main/MainControls.h"
#include "ui/main/UserSettings.h"
#include "ui/main/WindowPair.h"
#include "ui/model/AgendaText.h"
#include "ui/model/MonthModel.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AgendaActions;
class AgendaBook;
class AccountsDialog;
class Clock;
class SyncRunner;
class WallClockAlarm;
class FontListing;
class FontSource;
class PictureBox;
class QSettings;
class QTimer;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    // What the window takes from the system; tests replace any of them.
    using WebAddresses = WebLinks::Addresses;
    struct Services {
        std::shared_ptr<const Clock> clock;       // default: the system's local date
        std::shared_ptr<const FontSource> fonts;  // default: the installed fonts
        std::function<bool(const QUrl&)> openUrl; // default: the desktop's handler
        std::shared_ptr<QSettings> settings;      // what is saved between runs; none: nothing
        std::optional<WebAddresses> webAddresses; // default: the build settings
        std::optional<PairMode> pairMode;         // default: as the window system allows
        QString agendaDirectory;                  // the events' folder; empty: no agenda
        QString syncProgram;  // the sync executable (SyncRunner::installedProgram); none: no sync
        // The holiday update's command line, program first; empty: this program's
        // --update-holidays.
        QStringList holidayUpdate;
    };

    explicit frmMain(Services services = {}, QWidget* parent = nullptr);
    ~frmMain() override;

    // Start-up: shows both windows on today's month, centres them and starts listing the
    // fonts; returns once the first font is taken. The list goes on from the event loop
    // and enables Combo1 when it is complete.
    void Load();

    // Draws the displayed month, the title and the day information afresh.
    void ReDrawCalendar();

    // Toolbar picture 0..4 (previous year, previous month, next month, next year, today):
    // its move, then a redraw; any other index only redraws.
    void Image2_Click(int index);

    // The shown month and the selected day, as the moves take them.
    DateState dateState() const;
    // Shows a date as if the user had moved there.
    void showDate(int year, int month, int day);
    const MonthModel& model() const { return model_; }
    bool infoHidden() const { return pair_->infoHidden(); }
    bool enlarged() const { return pair_->enlarged(); }
    // True once the font listing has ended or been asked to stop.
    bool fontsStopped() const;
    // The smallest client size of the window: its size before it was first shown.
    QSize minimumClientSize() const { return pair_->minimumClientSize(); }
    frmInfo* info() const { return info_; }
    PictureBox* grid() const { return controls_.picMain; }
    // The user's events, read once the grid is first painted; null without a folder.
    AgendaBook* agenda() const { return agenda_; }
    AgendaActions* agendaActions() const { return agendaActions_; }
    // When the agenda syncs: its localChanged() takes the user's edits, its remoteChanged()
    // tells the agenda to read the store again.
    SyncRunner* syncRunner() const { return sync_; }

signals:
    // The window has been closed: the program is to end.
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectControls();
    void picMain_KeyDown(int key);
    void picMain_MouseDown(Qt::MouseButton button, QPointF position);
    void Combo1_Click();
    void Command1_Click();
    void Command2_Click();
    void mnuViewShowInfo_Click();
    void mnuCalendarGoTo_Click();
    void mnuCalendarUpdateHolidays_Click();
    void mnuViewEnlarge_Click();
    void mnuViewGoToInfo_Click();
    void infoBackToGrid();
    void picMain_Wheel(int months);
    void picMain_DoubleClick(QPointF position);
    void connectAgenda();
    // The view items' ticks and the information item's state, after a toggle of the pair.
    void syncViewItems();
    void Timer1_Timer();
    void checkToday();
    void armMidnight();
    void makeMove(Move move);
    void saveSettings();
    void listFonts();
    void fontsListed(const QStringList& families);
    void UpdateDayInfo(const QString& title);
    void mnuAgendaAccounts_Click();
    // The day information again when the sync status line it ends with has changed.
    void syncStatusChanged();
    // Shows the state's month with its day selected, and redraws.
    void select(const DateState& state);

    Services services_;
    // The shown month, its selection, today and, from Load on, the built-in schedule
    // with the user's holidays.txt over it.
    MonthModel model_;
    TextCollections texts_;
    bool loaded_ = false;
    UserSettings storedSettings_; // as read at start-up, then as last saved
    double dpi_ = 96;
    WindowPair* pair_ = nullptr;
    FontListing* fontListing_ = nullptr;

    MainControls controls_;
    QPointer<frmInfo> info_;
    QPointer<GoToDateDialog> goTo_;
    // The way into the date dialog last accepted, offered first the next time.
    GoToDateDialog::Way goToWay_ = GoToDateDialog::Way::Gregorian;
    QTimer* midnight_ = nullptr;
    WallClockAlarm* wallClock_ = nullptr;  // with the system's clock only
    AgendaBook* agenda_ = nullptr;
    AgendaActions* agendaActions_ = nullptr;
    std::vector<AgendaLine> infoAgenda_; // the event lines the day information shows
    SyncRunner* sync_ = nullptr;
    QPointer<AccountsDialog> accounts_;
    QString shownSyncStatus_;  // the line last written at the end of the day information
};

// Ends the event loop (status 0) when the window closes. Qt's own quit after the last
// window's close is a posted event that any window shown before its delivery withdraws (a
// popup or a tooltip opened by input queued behind the close), and the program would then
// run on with no window.
void endProgramOnClose(frmMain& window);
