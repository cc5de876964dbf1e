#include "widgetprompt.h"

#include <QFileDialog>
#include <QMessageBox>

bool WidgetPromptHandler::show(const prompt::Box& box)
{
    if (box.buttons == prompt::Buttons::Ok) {
        switch (box.icon) {
        case prompt::Icon::Warning:
            QMessageBox::warning(nullptr, box.title, box.text, QMessageBox::Ok);
            break;
        case prompt::Icon::Critical:
            QMessageBox::critical(nullptr, box.title, box.text, QMessageBox::Ok);
            break;
        default:
            QMessageBox::information(nullptr, box.title, box.text, QMessageBox::Ok);
            break;
        }
        return true;
    }
    QMessageBox question;
    switch (box.icon) {
    case prompt::Icon::Warning:
        question.setIcon(QMessageBox::Warning);
        break;
    case prompt::Icon::Critical:
        question.setIcon(QMessageBox::Critical);
        break;
    case prompt::Icon::Question:
        question.setIcon(QMessageBox::Question);
        break;
    case prompt::Icon::Information:
        question.setIcon(QMessageBox::Information);
        break;
    case prompt::Icon::None:
        break;
    }
    question.setWindowTitle(box.title);
    question.setText(box.text);
    question.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    question.setDefaultButton(box.defaultYes ? QMessageBox::Yes : QMessageBox::No);
    return question.exec() == QMessageBox::Yes;
}

QString WidgetPromptHandler::openFileName(const prompt::OpenFileRequest& request)
{
    return QFileDialog::getOpenFileName(qobject_cast<QWidget*>(request.parent), request.caption,
                                        request.dir, request.filter);
}
