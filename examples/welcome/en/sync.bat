:; echo "No synchronisation is set up for this workspace: its sync.bat does nothing. See the README to set one up."; exit 0
@echo off
echo No synchronisation is set up for this workspace: its sync.bat does nothing. See the README to set one up.
exit /b 0
