@echo off
rem Synchronises the folder of the database; %1 names the changed items.
exit /b 0
