#include "mainwindow.h"

void MainWindow::onSync() {}
