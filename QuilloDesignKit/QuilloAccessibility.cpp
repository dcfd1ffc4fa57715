#include "QuilloDesignKit/QuilloAccessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>

namespace quillo::QuilloAccessibility {

namespace {

constexpr const char* kExpandedProperty = "quilloAccessibleExpanded";
constexpr const char* kPartlyCheckedProperty = "quilloAccessiblePartlyChecked";

// Qt's button interface is private: this one reads like it (name, press action, checked state)
// and adds the two states above.
class PaintedButtonAccessible : public QAccessibleWidget {
public:
    explicit PaintedButtonAccessible(QAbstractButton* button) : QAccessibleWidget(button) {}

    QAccessible::Role role() const override {
        return button()->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        const QAbstractButton* b = button();
        state.pressed = b->isDown();
        if (b->isCheckable()) {
            state.checkable = true;
            state.checked = b->isChecked();
            state.checkStateMixed = b->property(kPartlyCheckedProperty).toBool();
        }
        if (const QVariant expanded = b->property(kExpandedProperty); expanded.isValid()) {
            state.expandable = true;
            state.expanded = expanded.toBool();
            state.collapsed = !expanded.toBool();
        }
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) return button()->text();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override {
        return QStringList{button()->isCheckable() ? toggleAction() : pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction() || action == toggleAction()) {
            if (button()->isEnabled()) button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// Asked with each class name from the most derived one up, before Qt's own factories.
QAccessibleInterface* paintedButtonFactory(const QString& className, QObject* object) {
    if (!className.startsWith(QLatin1String("quillo::"))) return nullptr;
    auto* button = qobject_cast<QAbstractButton*>(object);
    return button ? new PaintedButtonAccessible(button) : nullptr;
}

// Return and Enter press the focused button as Space does, as on Linux desktops; Qt's buttons take
// Space only. In a dialog Return stays the default button's.
class ReturnPressesFocusedButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled() || qobject_cast<QDialog*>(button->window()))
            return false;
        if (!key->isAutoRepeat()) button->click();
        return true;
    }
};

void set(QAbstractButton* button, const char* property, bool value) {
    const QVariant before = button->property(property);
    if (before.isValid() && before.toBool() == value) return;
    button->setProperty(property, value);
    if (!before.isValid() || !QAccessible::isActive()) return;
    QAccessible::State changed;
    if (property == kExpandedProperty) {
        changed.expanded = true;
        changed.collapsed = true;
    } else {
        changed.checkStateMixed = true;
    }
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
}

}  // namespace

void install() {
    static const bool installed = [] {
        QAccessible::installFactory(paintedButtonFactory);
        if (QCoreApplication* application = QCoreApplication::instance())
            application->installEventFilter(new ReturnPressesFocusedButton(application));
        return true;
    }();
    (void)installed;
}

void setExpanded(QAbstractButton* button, bool expanded) { set(button, kExpandedProperty, expanded); }

void setPartlyChecked(QAbstractButton* button, bool partlyChecked) {
    set(button, kPartlyCheckedProperty, partlyChecked);
}

}  // namespace quillo::QuilloAccessibility
