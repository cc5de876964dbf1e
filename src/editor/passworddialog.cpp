/*
 * Asks for a password twice and enables Ok only while both entries agree and hold 4 to 16 code
 * units. Each edit in either field runs onEntryEdited, which updates the button, the chosen
 * password and the label together, so chosen is empty whenever an edit has disabled Ok.
 */
#include "passworddialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

const char* const promptText = "Enter password/confirm";
// The cipher's key holds 16 bytes, taken from at most 16 UTF-16 code units.
constexpr qsizetype maxPasswordSize = 16;

} // namespace

PasswordDialog::PasswordDialog()
{
    label = new QLabel(promptText, this);
    passwordEdit = new QLineEdit(this);
    passwordEdit->setEchoMode(QLineEdit::Password);
    confirmEdit = new QLineEdit(this);
    confirmEdit->setEchoMode(QLineEdit::Password);
    okButton = new QPushButton("Ok", this);
    okButton->setEnabled(false);
    cancelButton = new QPushButton("Cancel", this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* column = new QVBoxLayout(this);
    column->addWidget(label);
    column->addWidget(passwordEdit);
    column->addWidget(confirmEdit);
    column->addLayout(buttons);

    // textEdited reports the user's edits only; a setText from code would leave the button and
    // chosen as they were.
    connect(passwordEdit, &QLineEdit::textEdited, this, &PasswordDialog::onEntryEdited);
    connect(confirmEdit, &QLineEdit::textEdited, this, &PasswordDialog::onEntryEdited);
    connect(okButton, &QPushButton::released, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::released, this, &QDialog::reject);
}

void PasswordDialog::onEntryEdited()
{
    const QString first = passwordEdit->text();
    const bool tooLong = first.size() > maxPasswordSize;
    // "abcd" in both fields passes; "abc" is too short, and 17 characters fail even when both
    // entries match.
    const bool usable = first == confirmEdit->text() && first.size() > 3 && !tooLong;
    okButton->setEnabled(usable);
    chosen = usable ? first : QString();
    label->setText(tooLong ? QString(promptText) + "\nAt most 16 characters: a longer password "
                                                   "cannot be used as a key."
                           : QString(promptText));
}
