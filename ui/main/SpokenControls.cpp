/*
 * Gives a drop-down and a message label their voice for screen readers. Constructing either
 * control registers a factory, from which Qt gets an accessible interface that works out names,
 * states and relations from the live widget whenever it is asked. The controls themselves send the
 * events: a changed choice renames the drop-down and may be announced, and a new message raises an
 * alert. The drop-down's name joins the cleaned caption of its label with the current text.
 */
#include "ui/main/SpokenControls.h"

#include "ui/main/AccessibleControls.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QRegularExpression>

namespace {

// The labels anywhere in the drop-down's window that point at it.
QList<QLabel*> labelsOf(const QWidget* box) {
    // Searched afresh on each call, so a buddy set or a caption changed later is picked up without
    // any notice to the box.
    QList<QLabel*> found;
    for (QLabel* label : box->window()->findChildren<QLabel*>())
        if (label->buddy() == box)
            found << label;
    return found;
}

class ChoiceBoxAccessible : public QAccessibleWidget {
public:
    explicit ChoiceBoxAccessible(ChoiceBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {
        // The base class reports objects connected to this signal as controlled by the box.
        addControllingSignal(QStringLiteral("activated(int)"));
    }
    ChoiceBox* box() const { return static_cast<ChoiceBox*>(widget()); }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return box()->spokenName();
        case QAccessible::Value:
            return box()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.collapsed = !s.expanded;
        return s;
    }
    // Its open list, as Qt's own drop-down has it.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        // Must agree with indexOfChild: the list's view is child 0, and anything else is null here
        // and -1 there.
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == box()->view() ? 0 : -1;
    }
    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        auto all = QAccessibleWidget::relations(match);
        // The match is a set of flags, so the labels are added only when label relations are among
        // those asked for.
        if (!(match & QAccessible::Label))
            return all;
        for (QLabel* label : labelsOf(box())) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(label);
            // The base class may have found the same label already; without this check it would be
            // listed twice.
            const bool known = std::any_of(all.cbegin(), all.cend(), [&](const auto& r) {
                return r.first->object() == label && r.second == QAccessible::Label;
            });
            if (iface && !known)
                all.append({iface, QAccessible::Label});
        }
        return all;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction())
            box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A message line: a notification, named by its text.
class MessageAccessible : public QAccessibleWidget {
public:
    explicit MessageAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* spokenFactory(const QString&, QObject* object) {
    if (auto* box = qobject_cast<ChoiceBox*>(object))
        return new ChoiceBoxAccessible(box);
    if (auto* label = qobject_cast<MessageLabel*>(object))
        return new MessageAccessible(label);
    // Null leaves any other object to Qt's remaining factories.
    return nullptr;
}

void installSpokenControls() {
    // The initialiser of a static runs once, so however many controls are made, the factory is
    // installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(spokenFactory);
        return true;
    }();
    (void)installed;
}

// Orca reads a notification when it shows; the alert is for readers that listen for one.
void alert(QWidget* line) {
    QAccessibleEvent alerted(line, QAccessible::Alert);
    QAccessible::updateAccessibility(&alerted);
}

} // namespace

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent) {
    installSpokenControls();
    connect(this, &QComboBox::currentIndexChanged, this, &ChoiceBox::valueChanged);
}

QString ChoiceBox::spokenLabel() const {
    const QList<QLabel*> labels = labelsOf(this);
    // The first label found wins over the stored spokenLabel_, which serves only a box that no
    // label points at.
    return labels.isEmpty() ? spokenLabel_ : spokenCaption(labels.constFirst()->text());
}

QString ChoiceBox::spokenName() const {
    const QString label = spokenLabel();
    if (label.isEmpty())
        return currentText();
    return currentText().isEmpty() ? label : label + u' ' + currentText();
}

// A key on the closed box changes the value unheard; in the open list Orca follows the
// focused item itself.
void ChoiceBox::valueChanged() {
    // The spoken name contains the value, so a new value is also a new name.
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    // Without focus nothing is announced, so a change made by code elsewhere does not interrupt
    // the user.
    if (hasFocus() && !view()->isVisible())
        announce(*window(), spokenName());
}

MessageLabel::MessageLabel(QWidget* parent) : QLabel(parent) {
    installSpokenControls();
}

// A line that shows tells by itself; one already shown tells its new text.
void MessageLabel::say(const QString& text) {
    // Read before setVisible, which would otherwise make every non-empty message look already
    // shown.
    const bool shown = isVisible();
    setText(text);
    setVisible(!text.isEmpty());
    if (text.isEmpty())
        return;
    if (shown)
        tell();
    else
        alert(this);
}

void MessageLabel::tell() {
    // Qt sends no show event for a label that is already visible, so one is sent by hand.
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    alert(this);
}

QString spokenCaption(const QString& caption) {
    // Removes a bracketed access key whole and otherwise just the ampersand: "月份(&M)：" becomes
    // "月份：", then "月份" once the colon is cut below, and "&Month:" ends as "Month".
    static const QRegularExpression accessKey(QStringLiteral("\\(&.\\)|&(?=.)"));
    QString text = caption;
    text.remove(accessKey);
    while (text.endsWith(u'：') || text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}
