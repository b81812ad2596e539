// The menus and controls of frmMain, made with their design names as objectName and their
// captions, fonts, colours, tooltips and design places. Only made here: frmMain connects
// their signals and WindowPair lays them out.
#pragma once

#include "ui/main/WebLinks.h"

#include <QEvent>
#include <QFont>

#include <array>

class QPalette;

class MonthModel;
class PictureBox;
class QAction;
class QComboBox;
class QLabel;
class QMainWindow;
class QPushButton;
class QWidget;

struct MainControls {
    // 日历: 上一年, 上个月, 下个月, 下一年, indexed by their Move.
    std::array<QAction*, 4> calendarMoves{};
    QAction* mnuCalendarGoTo = nullptr; // 转到日期…, also on the today picture's context menu
    QAction* mnuCalendarToday = nullptr; // 今天, Home
    QAction* mnuCalendarUpdateHolidays = nullptr; // 更新节假日安排…: the year's arrangement fetched
    QAction* mnuCalendarExit = nullptr;  // 退出, Ctrl+Q
    QAction* mnuViewShowInfo = nullptr;
    QAction* mnuViewEnlarge = nullptr;  // 放大窗口, as ↗ (Command1); ticked while enlarged
    QAction* mnuViewGoToInfo = nullptr; // the keys to the information window, F6
    QAction* mnuAgendaNew = nullptr; // 日程 → 新建…, Ctrl+N: a new event on the selected day
    QAction* mnuAgendaImport = nullptr; // 导入…: an iCalendar file into the agenda
    QAction* mnuAgendaExport = nullptr; // 导出…: the whole agenda into one file
    QAction* mnuAgendaAccounts = nullptr; // 日程 → 同步账户…
    QAction* homePage = nullptr; // 访问官网
    QAction* update = nullptr;   // 版本更新
    QAction* mnuHelpAbout = nullptr; // 帮助 → 关于澄星万年历…

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr; // the title
    QLabel* Label2 = nullptr; // its shadow
    QWidget* picToolbar = nullptr;
    std::array<QLabel*, 5> Image2{}; // the toolbar pictures, indexed as their moves
    QComboBox* Combo1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    PictureBox* picMain = nullptr;
};

// Makes the menu bar of `window`, then its central widget with the controls on it, at the
// window's logical DPI `dpi`; picMain draws `model`, which outlives it. A web item is
// shown and enabled only when its address can be opened (WebLinks::isOpenable).
MainControls buildMainControls(QMainWindow& window, const MonthModel& model, double dpi,
                               const WebLinks::Addresses& addresses);

// The bold 宋体 of the title and of the ↗/← buttons: the plain face made bold, as
// Windows draws 宋体 bold (SimSun has no bold face). A face of its own for so few
// glyphs would cost more memory than all the day text (about 3 MB with Noto Serif
// CJK's bold). Where the family has no style called Regular, its bold face is taken.
// Their texts (digits, Chinese, brackets, arrows) look the same unshaped, and a face
// that is never shaped keeps no copies of its layout tables.
QFont titleFont();
QFont windowButtonFont();

// Whether a key event reaching an open menu of the menu bar, `msSinceShown` after the menu
// appeared, is a late copy of the Alt (or Meta) press that opened it. With a screen reader
// listening (Orca on Wayland), Qt holds each key press back until the reader has seen it and
// then posts a copy (not spontaneous), while the Alt+letter shortcut has already opened the
// menu: the copy of Alt would close it again at once. A press made after the menu appeared
// still closes it.
bool isLateMenuModifier(QEvent::Type type, int key, bool spontaneous, qint64 msSinceShown);

// The title and its shadow in the colours of the grid's set for `palette` (the window's).
void colourTitle(const MainControls& c, const QPalette& palette);
