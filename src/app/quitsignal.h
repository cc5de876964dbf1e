#pragma once

class QWidget;

// When the system asks the program to end (SIGTERM at logout, SIGINT, SIGHUP), the window is
// closed as if by the user, so that the exit sequence saves the tree. Does nothing on systems
// without these signals.
void closeOnQuitSignal(QWidget* window);
