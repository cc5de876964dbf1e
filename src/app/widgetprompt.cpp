/*
 * Answers the program's requests for boxes, file names and passwords with Qt's widgets. The
 * dialogs live for one call and run their own event loop, so the caller gets the user's answer as
 * the return value. progress() differs: its window is kept in progressDialog from one call to the
 * next, until an empty text takes it away.
 */
#include "widgetprompt.h"

#include "passworddialog.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>

WidgetPromptHandler::WidgetPromptHandler() = default;
// Defined here because unique_ptr needs the complete QProgressDialog to delete it, and the header
// only declares that class.
WidgetPromptHandler::~WidgetPromptHandler() = default;

namespace
{

// A box without a title of its own would show the program file's name, in lower case.
QString titleOf(const prompt::Box& box)
{
    return box.title.isEmpty() ? QCoreApplication::translate("MainWindow", "Kestrelbook")
                               : box.title;
}

} // namespace

bool WidgetPromptHandler::show(const prompt::Box& box)
{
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
    case prompt::Icon::Program: {
        const QIcon icon = QApplication::windowIcon();
        // actualSize() may be smaller than the size asked for, but not larger: an icon of at most
        // 48 pixels is shown at 48 rather than in a field of 64.
        question.setIconPixmap(icon.pixmap(icon.actualSize(QSize(64, 64))));
        break;
    }
    case prompt::Icon::None:
        break;
    }
    question.setWindowTitle(titleOf(box));
    question.setText(box.text);
    if (box.buttons == prompt::Buttons::Ok) {
        question.setStandardButtons(QMessageBox::Ok);
    } else {
        question.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        question.setDefaultButton(box.defaultYes ? QMessageBox::Yes : QMessageBox::No);
    }
    // The window's quit keys reach no window while a box is open: asked for here, the quit
    // goes on once the box is answered (the window's quit waits for that).
    auto* quit = new QAction(&question);
    // The name must differ from "quitAction": the search below also goes through this box, which
    // is a top-level widget, and would find its own action.
    quit->setObjectName("quitAfterBoxAction");
    quit->setShortcuts(QKeySequence::Quit);
    QObject::connect(quit, &QAction::triggered, &question, [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* windowQuit = window->findChild<QAction*>("quitAction"))
                windowQuit->trigger();
    });
    question.addAction(quit);
    const int answer = question.exec();
    // An Ok box gives true however it is closed; in a Yes/No box Escape counts as No.
    return box.buttons == prompt::Buttons::Ok || answer == QMessageBox::Yes;
}

QString WidgetPromptHandler::openFileName(const prompt::OpenFileRequest& request)
{
    return QFileDialog::getOpenFileName(qobject_cast<QWidget*>(request.parent), request.caption,
                                        request.dir, request.filter);
}

prompt::SaveFileAnswer WidgetPromptHandler::saveFileName(const prompt::SaveFileRequest& request)
{
    prompt::SaveFileAnswer answer;
    // Goes in as the filter first selected and comes out as the one the user chose. value(0)
    // allows for an empty list.
    answer.filter = request.filters.value(0);
    answer.path = QFileDialog::getSaveFileName(
        qobject_cast<QWidget*>(request.parent), request.caption, request.dir,
        request.filters.join(QLatin1String(";;")), &answer.filter);
    return answer;
}

QString WidgetPromptHandler::newPassword()
{
    PasswordDialog dialog;
    return dialog.exec() == QDialog::Accepted ? dialog.password() : QString();
}

void WidgetPromptHandler::progress(const QString& text)
{
    if (text.isEmpty()) {
        progressDialog.reset();
        return;
    }
    // Built on the first text; later texts change the label alone.
    if (!progressDialog) {
        // A busy bar without a button: the wait cannot be cut short, only sat out.
        progressDialog = std::make_unique<QProgressDialog>();
        progressDialog->setCancelButton(nullptr);
        progressDialog->setRange(0, 0);
        progressDialog->setMinimumDuration(0);
        progressDialog->setWindowModality(Qt::ApplicationModal);
        progressDialog->setWindowTitle(QCoreApplication::translate("MainWindow", "Kestrelbook"));
    }
    progressDialog->setLabelText(text);
    // show() returns at once, unlike exec(), so the caller can get on with the work.
    progressDialog->show();
}
