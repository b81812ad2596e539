// What the dialogs tell screen readers beyond what Qt 6.4 tells them. On Linux Qt names a
// drop-down by its value alone, gives it its label only where the label is its sibling,
// and sends a change made with a key on the closed box as a selection change that Orca
// cannot read (Qt's AT-SPI bridge has no selection interface); it sends an alert to no one.
// Orca does read an object of the notification role when it shows: changes and messages
// are told through one.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QString>

// A drop-down heard with its label and its value ("重复 每周"), labelled by the label that
// points at it wherever that lies, and whose changes by key on the closed box are told.
class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceBox(QWidget* parent = nullptr);
    // Heard before the value where no label points at it.
    void setSpokenLabel(const QString& label) { spokenLabel_ = label; }
    // The label heard: the one pointing at it, else the one set.
    QString spokenLabel() const;
    QString spokenName() const;

private:
    void valueChanged();
    QString spokenLabel_;
};

// An error or warning line of a dialog, told to screen readers when it shows or changes.
class MessageLabel : public QLabel {
    Q_OBJECT
public:
    explicit MessageLabel(QWidget* parent = nullptr);
    // Sets the text and shows it, or hides the line for an empty text.
    void say(const QString& text);
    // Tells the text again, as a line that just showed.
    void tell();
};

// A label's caption as heard beside its field: without its access key and its colon
// ("重复(&R)：" is "重复").
QString spokenCaption(const QString& caption);
