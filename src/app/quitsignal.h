#pragma once

class QWidget;

// Closes the window once no box is open and no command, read or save is in progress: closing
// in the middle of one would run the exit save on a half-done tree. A quit asked for meanwhile
// goes on once the box is answered.
void closeWhenIdle(QWidget* window);

// When the system asks the program to end (SIGTERM at logout, SIGINT, SIGHUP), the window is
// closed as if by the user, so that the exit sequence saves the tree. Does nothing on systems
// without these signals.
void closeOnQuitSignal(QWidget* window);
