// frmMain: the main window. It owns the month model, the text collections and the
// information window, and wires the user's events to the plain functions of DateMoves, to
// the model, to the placement of the two windows (WindowPair) and to the font listing
// (FontListing); picMain draws from the model.
#pragma once

#include "ui/info/DayInfo.h"
#include "ui/info/frmInfo.h"
#include "ui/main/DateMoves.h"
#include "ui/main/UserSettings.h"
#include "ui/main/WindowPair.h"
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
class FontListing;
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
        std::shared_ptr<QSettings> settings;      // what is saved between runs; none: nothing
        std::optional<WebAddresses> webAddresses; // default: the build settings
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
    void checkToday();
    void armMidnight();
    void makeMove(Move move);
    void saveSettings();
    void listFonts();
    void fontsListed(const QStringList& families);
    void UpdateDayInfo(const QString& title);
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
    QTimer* midnight_ = nullptr;
};
