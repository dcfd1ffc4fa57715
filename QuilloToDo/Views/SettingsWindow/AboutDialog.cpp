#include "QuilloToDo/Views/SettingsWindow/AboutDialog.h"

#include "QuilloDesignKit/QuilloFont.h"
#include "QuilloToDo/Views/SettingsWindow/LegalLinks.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillo {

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
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace quillo
