#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for a new password twice; "Ok" is enabled only while both entries agree on a password
// that is not empty. The key is derived from a password of any length. The widget prompt
// handler shows it; the editor asks through the prompt.
class PasswordDialog : public QDialog
{
    Q_OBJECT
public:
    PasswordDialog();

    // The chosen password: empty until both entries agree.
    QString password() const { return chosen; }

    QLabel* label = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QLineEdit* confirmEdit = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

private:
    void onEntryEdited();

    QString chosen;
};
