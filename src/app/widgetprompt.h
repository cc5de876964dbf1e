#pragma once

#include "prompt.h"

#include <memory>

class QProgressDialog;

// Shows the program's boxes and file dialogs with QMessageBox and QFileDialog, and asks for
// a new password with the PasswordDialog.
class WidgetPromptHandler : public prompt::Handler
{
public:
    bool show(const prompt::Box& box) override;
    QString openFileName(const prompt::OpenFileRequest& request) override;
    prompt::SaveFileAnswer saveFileName(const prompt::SaveFileRequest& request) override;
    void progress(const QString& text) override;
    QString newPassword() override;

    WidgetPromptHandler();
    ~WidgetPromptHandler() override;

private:
    std::unique_ptr<QProgressDialog> progressDialog;
};
