/*
 * Builds the about window out of two texts, a summary carrying the version and release day and a
 * notice read from the program's built-in resources. Each call of showAboutDialog makes a new,
 * independent dialog around them, and no pointer to it is kept here.
 */
#include "ui/main/AboutDialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

QString aboutSummary() {
    // The version comes from the application object, so it is blank until main has set it.
    return QStringLiteral("澄星万年历 %1（%2 发布）\n\n"
                          "公历与农历对照、节气、节日、节假日安排和自己的日程。\n\n"
                          "本程序是自由软件：可以按自由软件基金会发布的 GNU 通用公共许可证第 3 版"
                          "或（由你选择）任何更新的版本再发布和修改。本程序不提供任何担保。\n\n"
                          "节假日安排依据国务院办公厅每年发布的通知。其他数据的来源和许可：")
        .arg(QCoreApplication::applicationVersion(), QStringLiteral(CALENDAR_RELEASE_DATE));
}

QString dataNotice() {
    QFile notice(QStringLiteral(":/about/NOTICE"));
    // If the resource cannot be opened the notice is empty, and the dialog still opens with an
    // empty box.
    if (!notice.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(notice.readAll());
}

void showAboutDialog(QWidget* parent) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("aboutDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("关于澄星万年历"));
    auto* layout = new QVBoxLayout(dialog);
    auto* summary = new QLabel(aboutSummary(), dialog);
    summary->setObjectName(QStringLiteral("aboutSummary"));
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(summary);
    auto* notice = new QPlainTextEdit(dataNotice(), dialog);
    notice->setObjectName(QStringLiteral("aboutNotice"));
    notice->setReadOnly(true);
    notice->setLineWrapMode(QPlainTextEdit::NoWrap); // the notice's lines as written
    notice->setAccessibleName(QStringLiteral("数据来源"));
    // The least size follows the box's own font: 86 widths of "x" by 14 lines.
    notice->setMinimumSize(notice->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 86,
                           notice->fontMetrics().lineSpacing() * 14);
    layout->addWidget(notice);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // A Close button has the reject role, so pressing it arrives as rejected, not accepted.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Beside the windows, as the accounts dialog: a window-modal one keeps the keys and
    // the close button of the main window from the user while it is open.
    dialog->show();
}
