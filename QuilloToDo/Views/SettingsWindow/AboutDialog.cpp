#include "QuilloToDo/Views/SettingsWindow/AboutDialog.h"

#include "QuilloDesignKit/QuilloFont.h"
#include "QuilloToDo/Views/SettingsWindow/LegalLinks.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillo {

namespace {
// A window icon and the minimise, maximise and close buttons, with the gaps around them.
constexpr int kTitleBarButtonsWidth = 4 * 24 + 32;
}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About QuilloToDo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 16);
    layout->setSpacing(8);

    auto* name = new QLabel(QStringLiteral("QuilloToDo"), this);
    quilloTitle().applyTo(name);
    auto* version = new QLabel(QStringLiteral("Version %1").arg(QCoreApplication::applicationVersion()), this);
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    for (QLabel* label : {name, version}) layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addSpacing(8);
    QLabel* privacy = LegalLinks::link(QStringLiteral("Privacy Policy"), LegalLinks::privacy(), this);
    QLabel* terms = LegalLinks::link(QStringLiteral("Terms of Service"), LegalLinks::terms(), this);
    QLabel* cannotOpen = LegalLinks::asCannotOpenNote(new QLabel(this));
    for (QLabel* label : {privacy, terms}) {
        layout->addWidget(label, 0, Qt::AlignHCenter);
        LegalLinks::openOnActivation(label, cannotOpen);
    }
    layout->addWidget(cannotOpen);
    layout->addSpacing(8);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Sized to its content, and its content includes the title the window manager writes over the
    // frame beside its buttons, in a font of its own: room for it in a bold font and for a title
    // bar's buttons, so that "About QuilloToDo" shows whole.
    QFont titleFont = font();
    titleFont.setBold(true);
    layout->addStrut(QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + kTitleBarButtonsWidth);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace quillo
