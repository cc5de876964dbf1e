/*
 * Reads one line from the controlling terminal with echo switched off, through the console API on
 * Windows and termios elsewhere. Both branches go in the same order: open the terminal, save its
 * mode, silence it, ask, read up to the line feed, restore the saved mode, close. The mode belongs
 * to the terminal and outlasts the handle, so the restore must come before the close.
 */
#include "terminalpassword.h"

#include <cstdio>
#include <string>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <termios.h>
#include <unistd.h>
#endif

QString askPasswordOnTerminal(const QString& question)
{
#ifdef Q_OS_WIN
    HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE)
        return {};
    DWORD mode = 0;
    GetConsoleMode(input, &mode);
    SetConsoleMode(input, mode & ~ENABLE_ECHO_INPUT);
    fputs(question.toLocal8Bit().constData(), stderr);
    fflush(stderr);
    std::wstring line;
    wchar_t c = 0;
    DWORD read = 0;
    while (ReadConsoleW(input, &c, 1, &read, nullptr) && read == 1 && c != L'\n')
        if (c != L'\r')
            line += c;
    SetConsoleMode(input, mode);
    CloseHandle(input);
    fputs("\n", stderr);
    return QString::fromStdWString(line);
#else
    // The terminal itself, not the standard input, which may be a file or a pipe.
    FILE* terminal = fopen("/dev/tty", "r+");
    if (!terminal)
        return {};
    const int fd = fileno(terminal);
    termios saved{};
    const bool quiet = tcgetattr(fd, &saved) == 0;
    if (quiet) {
        termios silent = saved;
        silent.c_lflag &= ~tcflag_t(ECHO);
        // Still echoes the line feed that ends the input, so this branch prints none itself.
        silent.c_lflag |= ECHONL;
        // TCSAFLUSH also drops what was typed before the question and not yet read.
        tcsetattr(fd, TCSAFLUSH, &silent);
    }
    fputs(question.toLocal8Bit().constData(), terminal);
    // C requires a flush between writing to a stream and reading from it.
    fflush(terminal);
    std::string line;
    for (int c = fgetc(terminal); c != EOF && c != '\n'; c = fgetc(terminal))
        line += char(c);
    if (quiet)
        tcsetattr(fd, TCSAFLUSH, &saved);
    fclose(terminal);
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
#endif
}
