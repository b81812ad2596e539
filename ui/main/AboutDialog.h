// 帮助 → 关于: the program's version, its licence and where its data come from.
#pragma once

#include <QString>

class QWidget;

// The dialog's text above the notice: name, version, release day, licence.
QString aboutSummary();
// The notice of the data taken from other works (the NOTICE file, built in).
QString dataNotice();

// Opens the dialog over `parent`, modeless; it deletes itself when closed.
void showAboutDialog(QWidget* parent);
