/*
 * Builds a dialog with two masked entries and passes each edit of either to onEntryEdited, which
 * decides whether "Ok" can be pressed and what password() returns.
 */
#include "passworddialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PasswordDialog::PasswordDialog()
{
    label = new QLabel(tr("Enter password/confirm"), this);
    passwordEdit = new QLineEdit(this);
    passwordEdit->setEchoMode(QLineEdit::Password);
    confirmEdit = new QLineEdit(this);
    confirmEdit->setEchoMode(QLineEdit::Password);
    okButton = new QPushButton(tr("Ok"), this);
    okButton->setEnabled(false);
    cancelButton = new QPushButton(tr("Cancel"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* column = new QVBoxLayout(this);
    column->addWidget(label);
    column->addWidget(passwordEdit);
    column->addWidget(confirmEdit);
    column->addLayout(buttons);

    // textEdited comes only from the user's typing; text set by setText would not run the check.
    connect(passwordEdit, &QLineEdit::textEdited, this, &PasswordDialog::onEntryEdited);
    connect(confirmEdit, &QLineEdit::textEdited, this, &PasswordDialog::onEntryEdited);
    connect(okButton, &QPushButton::released, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::released, this, &QDialog::reject);
}

void PasswordDialog::onEntryEdited()
{
    const QString first = passwordEdit->text();
    // The key is derived from the password, so any password that is not empty will do.
    const bool usable = first == confirmEdit->text() && !first.isEmpty();
    okButton->setEnabled(usable);
    // Cleared as soon as the entries part again: "abc" and "abc" give "abc", and one more letter
    // in either gives an empty string and a disabled button.
    chosen = usable ? first : QString();
}
