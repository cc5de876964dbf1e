#pragma once

#include "prompt.h"

// Shows the program's boxes and file dialogs with QMessageBox and QFileDialog.
class WidgetPromptHandler : public prompt::Handler
{
public:
    bool show(const prompt::Box& box) override;
    QString openFileName(const prompt::OpenFileRequest& request) override;
};
