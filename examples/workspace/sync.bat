: Sample synchronisation script, read by both the Windows command interpreter and a POSIX shell.
: It runs in the folder of the database with one argument: the computer name in brackets and a
: colon, followed by the changed item ids. This one does nothing and reports success.
exit 0
