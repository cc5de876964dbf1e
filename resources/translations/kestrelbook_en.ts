<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en">
<context>
    <name>DatabaseFile</name>
    <message>
        <source>it holds changes that the database file never got, and it could not be kept as %1: %2</source>
        <translation>it holds changes that the database file never got, and it could not be kept as %1: %2</translation>
    </message>
    <message>
        <source>%1 could not be read: %2</source>
        <translation>%1 could not be read: %2</translation>
    </message>
</context>
<context>
    <name>Document</name>
    <message>
        <source>Planned</source>
        <translation>Planned</translation>
    </message>
    <message>
        <source>another copy of Kestrelbook (process %1 on %2)</source>
        <translation>another copy of Kestrelbook (process %1 on %2)</translation>
    </message>
    <message>
        <source>%1 has this workspace open.</source>
        <translation>%1 has this workspace open.</translation>
    </message>
    <message>
        <source>Kestrelbook is already running</source>
        <translation>Kestrelbook is already running</translation>
    </message>
    <message>
        <source>The workspace %1 is open in %2.

Use that window, or close it and start again: two copies would save over each other&apos;s notes.</source>
        <translation>The workspace %1 is open in %2.

Use that window, or close it and start again: two copies would save over each other&apos;s notes.</translation>
    </message>
    <message>
        <source>there is no kbk.ini in %1 to name one. Run kestrelbook-start for a ready workspace, or put the path of a tree document into kbk.ini and start again.</source>
        <translation>there is no kbk.ini in %1 to name one. Run kestrelbook-start for a ready workspace, or put the path of a tree document into kbk.ini and start again.</translation>
    </message>
    <message>
        <source>%1 was not found. Fill in default.json, written here, name it in kbk.ini and start again.</source>
        <translation>%1 was not found. Fill in default.json, written here, name it in kbk.ini and start again.</translation>
    </message>
    <message>
        <source>%1 could not be used, as the message said. Mend it and start again.</source>
        <translation>%1 could not be used, as the message said. Mend it and start again.</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>Save failed</translation>
    </message>
    <message>
        <source>The tree could not be saved, as the previous message says.

Quit without saving?
No keeps the window open, so that you can save again once the cause is mended.</source>
        <translation>The tree could not be saved, as the previous message says.

Quit without saving?
No keeps the window open, so that you can save again once the cause is mended.</translation>
    </message>
    <message>
        <source>Recover unsaved changes</source>
        <translation>Recover unsaved changes</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>The changes made since the last save are lost when the tree is read again from %1.

Reload anyway?</source>
        <translation>The changes made since the last save are lost when the tree is read again from %1.

Reload anyway?</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>The tree of %1 could not be saved, so it stays open.
Save it first, then open the other tree document.</source>
        <translation>The tree of %1 could not be saved, so it stays open.
Save it first, then open the other tree document.</translation>
    </message>
    <message>
        <source>%1 could not be saved, so it stays open.
Mend the cause, then open the other tree document.</source>
        <translation>%1 could not be saved, so it stays open.
Mend the cause, then open the other tree document.</translation>
    </message>
    <message>
        <source>%1 could not be written: %2
The next start opens the tree document it named before.</source>
        <translation>%1 could not be written: %2
The next start opens the tree document it named before.</translation>
    </message>
    <message>
        <source>kbk.ini in %1 could not be read: %2. Nothing was written; mend it, or put the path of a tree document into a new kbk.ini, and start again.</source>
        <translation>kbk.ini in %1 could not be read: %2. Nothing was written; mend it, or put the path of a tree document into a new kbk.ini, and start again.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number of zero or more. The planned value stays as it was.</source>
        <translation>&quot;%1&quot; is not a number of zero or more. The planned value stays as it was.</translation>
    </message>
    <message>
        <source>%1 could not be kept as a copy, so the backup&apos;s tree was not opened:
%2

%1 is opened as it is, and the backup is kept as with No.</source>
        <translation>%1 could not be kept as a copy, so the backup&apos;s tree was not opened:
%2

%1 is opened as it is, and the backup is kept as with No.</translation>
    </message>
    <message>
        <source>%1, as it was at the start, is kept as %2.</source>
        <translation>%1, as it was at the start, is kept as %2.</translation>
    </message>
    <message>
        <source>The backup %1 is kept as %2.</source>
        <translation>The backup %1 is kept as %2.</translation>
    </message>
    <message>
        <source>Kestrelbook did not end properly last time, and the backup %1 holds changes that %2 lacks.

Open the backup&apos;s tree? It goes into %2 at the next save.
Whether %2 changed after the backup was made cannot be told, so Yes first keeps %2 as it is, under a dated name beside it.
No opens %2 as it is and keeps the backup under a dated name beside the backup.</source>
        <translation>Kestrelbook did not end properly last time, and the backup %1 holds changes that %2 lacks.

Open the backup&apos;s tree? It goes into %2 at the next save.
Whether %2 changed after the backup was made cannot be told, so Yes first keeps %2 as it is, under a dated name beside it.
No opens %2 as it is and keeps the backup under a dated name beside the backup.</translation>
    </message>
    <message>
        <source>Kestrelbook did not end properly last time, and the backup %1 holds changes that %2 lacks.

Open the backup&apos;s tree? It goes into %2 at the next save.
%2 changed after the backup was made (a sync, say), so Yes first keeps %2 as it is, under a dated name beside it.
No opens %2 as it is and keeps the backup under a dated name beside the backup.</source>
        <translation>Kestrelbook did not end properly last time, and the backup %1 holds changes that %2 lacks.

Open the backup&apos;s tree? It goes into %2 at the next save.
%2 changed after the backup was made (a sync, say), so Yes first keeps %2 as it is, under a dated name beside it.
No opens %2 as it is and keeps the backup under a dated name beside the backup.</translation>
    </message>
    <message>
        <source>Kestrelbook did not end properly last time, and the backup %1 holds changes that %2 lacks.

Open the backup&apos;s tree? It goes into %2 at the next save.
No opens %2 as it is and keeps the backup under a dated name beside the backup.</source>
        <translation>Kestrelbook did not end properly last time, and the backup %1 holds changes that %2 lacks.

Open the backup&apos;s tree? It goes into %2 at the next save.
No opens %2 as it is and keeps the backup under a dated name beside the backup.</translation>
    </message>
    <message>
        <source>%1 is not a tree document, so %2 stays open.</source>
        <translation>%1 is not a tree document, so %2 stays open.</translation>
    </message>
</context>
<context>
    <name>FileWriter</name>
    <message>
        <source>could not sync the file to disk: %1</source>
        <translation>could not sync the file to disk: %1</translation>
    </message>
    <message>
        <source>no file handle</source>
        <translation>no file handle</translation>
    </message>
    <message>
        <source>could not sync the folder: %1</source>
        <translation>could not sync the folder: %1</translation>
    </message>
    <message>
        <source>could not open the folder to sync it: %1</source>
        <translation>could not open the folder to sync it: %1</translation>
    </message>
    <message>
        <source>could not open the new file to read it back: %1</source>
        <translation>could not open the new file to read it back: %1</translation>
    </message>
    <message>
        <source>could not read the new file back: %1</source>
        <translation>could not read the new file back: %1</translation>
    </message>
    <message>
        <source>the new file reads back different from what was written (%1 bytes read, %2 written, the first difference at byte %3)</source>
        <translation>the new file reads back different from what was written (%1 bytes read, %2 written, the first difference at byte %3)</translation>
    </message>
    <message>
        <source>is the disk full?</source>
        <translation>is the disk full?</translation>
    </message>
    <message>
        <source>only %1 of %2 bytes could be written (%3)</source>
        <translation>only %1 of %2 bytes could be written (%3)</translation>
    </message>
    <message>
        <source>could not create a temporary file beside it: %1</source>
        <translation>could not create a temporary file beside it: %1</translation>
    </message>
    <message>
        <source>could not flush the file: %1</source>
        <translation>could not flush the file: %1</translation>
    </message>
    <message>
        <source>could not close the file: %1</source>
        <translation>could not close the file: %1</translation>
    </message>
    <message>
        <source>could not put the new file in place: %1</source>
        <translation>could not put the new file in place: %1</translation>
    </message>
    <message>
        <source>the other file could not be read: %1</source>
        <translation>the other file could not be read: %1</translation>
    </message>
</context>
<context>
    <name>FindBar</name>
    <message>
        <source>Previous</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Replace all</source>
        <translation>Replace all</translation>
    </message>
    <message>
        <source>Find in the note:</source>
        <translation>Find in the note:</translation>
    </message>
    <message>
        <source>Replace with:</source>
        <translation>Replace with:</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>Replaced: %1</source>
        <translation>Replaced: %1</translation>
    </message>
    <message>
        <source>Next match in the note</source>
        <translation>Next match in the note</translation>
    </message>
    <message>
        <source>Previous match in the note</source>
        <translation>Previous match in the note</translation>
    </message>
    <message>
        <source>Replace the match in the note</source>
        <translation>Replace the match in the note</translation>
    </message>
    <message>
        <source>Close the find bar</source>
        <translation>Close the find bar</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>%1

This note&apos;s text is protected with a password. Open the welcome notes in a workspace of your own to read it.</source>
        <translation>%1

This note&apos;s text is protected with a password. Open the welcome notes in a workspace of your own to read it.</translation>
    </message>
    <message>
        <source>Welcome notes (read-only)</source>
        <translation>Welcome notes (read-only)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Keys</source>
        <translation>&amp;Keys</translation>
    </message>
    <message>
        <source>Show the &amp;welcome notes</source>
        <translation>Show the &amp;welcome notes</translation>
    </message>
    <message>
        <source>&amp;About Kestrelbook</source>
        <translation>&amp;About Kestrelbook</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Keys</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Command</translation>
    </message>
</context>
<context>
    <name>HistoryStore</name>
    <message>
        <source>The note history %1 could not be written.</source>
        <translation>The note history %1 could not be written.</translation>
    </message>
    <message>
        <source>The note history %1 could not be read.</source>
        <translation>The note history %1 could not be read.</translation>
    </message>
</context>
<context>
    <name>ImageFolders</name>
    <message numerus="yes">
        <source>Folder %1 is not empty and contains %n files! .Delete folder ? </source>
        <translation>
            <numerusform>The folder %1 is not empty: it holds %n file. Delete the folder?</numerusform>
            <numerusform>The folder %1 is not empty: it holds %n files. Delete the folder?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>InputLimits</name>
    <message>
        <source>is a folder</source>
        <translation>is a folder</translation>
    </message>
    <message>
        <source>is not a regular file (a pipe, a device or a socket)</source>
        <translation>is not a regular file (a pipe, a device or a socket)</translation>
    </message>
</context>
<context>
    <name>ItemView</name>
    <message>
        <source>Error! </source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Cannot create dir %1</source>
        <translation>Cannot create the folder %1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Невозможно вставить изображение
Директория изображений %1 
 уже существует для другой заметки с таким же именем.
Переименуйте заголовок любой из двух заметок</source>
        <translation>Cannot insert the image
The image folder %1
already exists for another note of the same name.
Rename the title of either of the two notes</translation>
    </message>
    <message>
        <source>Error ! </source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Error writing image %1</source>
        <translation>Error writing image %1</translation>
    </message>
    <message>
        <source>task</source>
        <translation>task</translation>
    </message>
    <message>
        <source>lock title</source>
        <translation>lock title</translation>
    </message>
    <message>
        <source>pass</source>
        <translation>pass</translation>
    </message>
    <message>
        <source>linked with:</source>
        <translation>linked with:</translation>
    </message>
    <message>
        <source>time</source>
        <translation>time</translation>
    </message>
    <message>
        <source>start</source>
        <translation>start</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>stop</translation>
    </message>
    <message>
        <source>put img</source>
        <translation>put img</translation>
    </message>
    <message>
        <source>ReadOnly</source>
        <translation>ReadOnly</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>PlainText</source>
        <translation>PlainText</translation>
    </message>
    <message>
        <source>MarkDown</source>
        <translation>MarkDown</translation>
    </message>
    <message>
        <source>HTML</source>
        <translation>HTML</translation>
    </message>
    <message>
        <source>Open link</source>
        <translation>Open link</translation>
    </message>
    <message>
        <source>The note links to
%1
which is not a web address. Open it?</source>
        <translation>The note links to
%1
which is not a web address. Open it?</translation>
    </message>
    <message>
        <source>Невозможно переименовать 
%1
%2</source>
        <translation>Cannot rename
%1
to
%2</translation>
    </message>
    <message>
        <source>Невозможно переименовать 
%1
=&gt;
%2</source>
        <translation>Cannot rename
%1
=&gt;
%2</translation>
    </message>
    <message>
        <source>Protected note</source>
        <translation>Protected note</translation>
    </message>
    <message>
        <source>The protected text of this note is damaged and cannot be opened.</source>
        <translation>The protected text of this note is damaged and cannot be opened.</translation>
    </message>
    <message>
        <source>Wrong password</source>
        <translation>Wrong password</translation>
    </message>
    <message>
        <source>No suggestions</source>
        <translation>No suggestions</translation>
    </message>
    <message>
        <source>Add to dictionary</source>
        <translation>Add to dictionary</translation>
    </message>
    <message>
        <source>Spelling</source>
        <translation>Spelling</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Ignore</translation>
    </message>
</context>
<context>
    <name>Launcher</name>
    <message>
        <source>kestrelbook-start: cannot enter %1</source>
        <translation>kestrelbook-start: cannot enter %1</translation>
    </message>
    <message>
        <source>kestrelbook-start: cannot start %1: %2</source>
        <translation>kestrelbook-start: cannot start %1: %2</translation>
    </message>
    <message>
        <source>kestrelbook-start: cannot start %1</source>
        <translation>kestrelbook-start: cannot start %1</translation>
    </message>
    <message>
        <source>usage: kestrelbook-start [workspace folder]
Without a folder it uses $KBK_WORKSPACE, or else %1.</source>
        <translation>usage: kestrelbook-start [workspace folder]
Without a folder it uses $KBK_WORKSPACE, or else %1.</translation>
    </message>
    <message>
        <source>kestrelbook-start: this system names no data folder; name a workspace folder as the argument</source>
        <translation>kestrelbook-start: this system names no data folder; name a workspace folder as the argument</translation>
    </message>
    <message>
        <source>kestrelbook-start: %1</source>
        <translation>kestrelbook-start: %1</translation>
    </message>
    <message>
        <source>Made a welcome workspace in %1</source>
        <translation>Made a welcome workspace in %1</translation>
    </message>
    <message>
        <source>Workspace: %1</source>
        <translation>Workspace: %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Kestrelbook - </source>
        <translation>Kestrelbook - </translation>
    </message>
    <message>
        <source>Open tree document</source>
        <translation>Open tree document</translation>
    </message>
    <message>
        <source>json Files (*.json)</source>
        <translation>JSON files (*.json)</translation>
    </message>
    <message>
        <source>Kestrelbook</source>
        <translation>Kestrelbook</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Tree</source>
        <translation>&amp;Tree</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>Отменить редактирование Ctrl+Z</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Восстановить редактирование Ctrl+Y</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Добавить заметку</source>
        <translation>Add note</translation>
    </message>
    <message>
        <source>Добавить подзаметку</source>
        <translation>Add subnote</translation>
    </message>
    <message>
        <source>Добавить задачу</source>
        <translation>Add task</translation>
    </message>
    <message>
        <source>Добавить подзадачу</source>
        <translation>Add subtask</translation>
    </message>
    <message>
        <source>Переместить влево</source>
        <translation>Move left</translation>
    </message>
    <message>
        <source>Переместить вправо</source>
        <translation>Move right</translation>
    </message>
    <message>
        <source>Переместить вверх</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>Переместить вниз</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>Синхронизация </source>
        <translation>Synchronise</translation>
    </message>
    <message>
        <source>Скопировать ссылку на заметку</source>
        <translation>Copy link to note</translation>
    </message>
    <message>
        <source>Вставить ссылку на заметку</source>
        <translation>Paste link to note</translation>
    </message>
    <message>
        <source>Переместить заметку</source>
        <translation>Move note</translation>
    </message>
    <message>
        <source>Удалить заметку</source>
        <translation>Remove note</translation>
    </message>
    <message>
        <source>Отмена последних изменений</source>
        <translation>Undo changes since the last save</translation>
    </message>
    <message>
        <source>Очистить поиск</source>
        <translation>Clear search</translation>
    </message>
    <message>
        <source>Show planned time</source>
        <translation>Show planned time</translation>
    </message>
    <message>
        <source>Show elapsed time</source>
        <translation>Show elapsed time</translation>
    </message>
    <message>
        <source>Math enable</source>
        <translation>Math enable</translation>
    </message>
    <message>
        <source>Sort by title (A-Z)</source>
        <translation>Sort by title (A-Z)</translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>&amp;Переместить строку ввверх</source>
        <translation>Move line &amp;up</translation>
    </message>
    <message>
        <source>&amp;Переместить строку вниз</source>
        <translation>Move line &amp;down</translation>
    </message>
    <message>
        <source>&amp;Дата и время</source>
        <translation>&amp;Date and time</translation>
    </message>
    <message>
        <source>&amp;Начало периода</source>
        <translation>&amp;Start of period</translation>
    </message>
    <message>
        <source>&amp;Конец периода</source>
        <translation>&amp;End of period</translation>
    </message>
    <message>
        <source>No tree document is open: %1</source>
        <translation>No tree document is open: %1</translation>
    </message>
    <message>
        <source>About Kestrelbook</source>
        <translation>About Kestrelbook</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Kestrelbook %1&lt;/h3&gt;&lt;p&gt;A personal tree of notes and tasks, kept in one XML file.&lt;/p&gt;&lt;p&gt;Built with Qt %2, running on Qt %3.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Kestrelbook %1&lt;/h3&gt;&lt;p&gt;A personal tree of notes and tasks, kept in one XML file.&lt;/p&gt;&lt;p&gt;Built with Qt %2, running on Qt %3.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>sort by title</source>
        <translation>sort by title</translation>
    </message>
    <message>
        <source>insert task</source>
        <translation>insert task</translation>
    </message>
    <message>
        <source>insert note</source>
        <translation>insert note</translation>
    </message>
    <message>
        <source>insert subtask</source>
        <translation>insert subtask</translation>
    </message>
    <message>
        <source>insert subnote</source>
        <translation>insert subnote</translation>
    </message>
    <message>
        <source>move up %1</source>
        <translation>move up %1</translation>
    </message>
    <message>
        <source>move down %1</source>
        <translation>move down %1</translation>
    </message>
    <message>
        <source>move left %1</source>
        <translation>move left %1</translation>
    </message>
    <message>
        <source>paste link to %1</source>
        <translation>paste link to %1</translation>
    </message>
    <message>
        <source>move %1</source>
        <translation>move %1</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>Saved at %1</source>
        <translation>Saved at %1</translation>
    </message>
    <message>
        <source>&amp;New note</source>
        <translation>&amp;New note</translation>
    </message>
    <message>
        <source>&amp;Rename</source>
        <translation>&amp;Rename</translation>
    </message>
    <message>
        <source>&amp;Find</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>Clear the search</source>
        <translation>Clear the search</translation>
    </message>
    <message>
        <source>No notes match</source>
        <translation>No notes match</translation>
    </message>
    <message>
        <source>1 note matches</source>
        <translation>1 note matches</translation>
    </message>
    <message>
        <source>%1 notes match</source>
        <translation>%1 notes match</translation>
    </message>
    <message>
        <source>Synchronised</source>
        <translation>Synchronised</translation>
    </message>
    <message>
        <source>Synchronisation failed: %1</source>
        <translation>Synchronisation failed: %1</translation>
    </message>
    <message>
        <source>&amp;Import…</source>
        <translation>&amp;Import…</translation>
    </message>
    <message>
        <source>&amp;Export…</source>
        <translation>&amp;Export…</translation>
    </message>
    <message>
        <source>Export the &amp;branch…</source>
        <translation>Export the &amp;branch…</translation>
    </message>
    <message>
        <source>Insert the &amp;picture from the clipboard</source>
        <translation>Insert the &amp;picture from the clipboard</translation>
    </message>
    <message>
        <source>&amp;Move here</source>
        <translation>&amp;Move here</translation>
    </message>
    <message>
        <source>C&amp;lone here</source>
        <translation>C&amp;lone here</translation>
    </message>
    <message>
        <source>Cu&amp;t note</source>
        <translation>Cu&amp;t note</translation>
    </message>
    <message>
        <source>&amp;Copy note</source>
        <translation>&amp;Copy note</translation>
    </message>
    <message>
        <source>&amp;Paste note</source>
        <translation>&amp;Paste note</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Undo %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>Redo %1</translation>
    </message>
    <message>
        <source>Note &amp;history…</source>
        <translation>Note &amp;history…</translation>
    </message>
    <message>
        <source>Note history</source>
        <translation>Note history</translation>
    </message>
    <message>
        <source>No earlier version of this note has been saved yet.</source>
        <translation>No earlier version of this note has been saved yet.</translation>
    </message>
    <message>
        <source>Search in the current branch</source>
        <translation>Search in the current branch</translation>
    </message>
    <message>
        <source>&lt;p&gt;Finds the notes that hold every word, in any order, in the title or the text.&lt;/p&gt;&lt;p&gt;&lt;b&gt;&quot;a phrase&quot;&lt;/b&gt; must stand as written; &lt;b&gt;-word&lt;/b&gt; or &lt;b&gt;-&quot;a phrase&quot;&lt;/b&gt; must not stand in the note; &lt;b&gt;#word&lt;/b&gt; is looked for in titles alone. Capitals and small letters match each other.&lt;/p&gt;&lt;p&gt;Enter and F3 go to the next match, Shift+Enter and Shift+F3 to the previous one; Escape clears the search.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Finds the notes that hold every word, in any order, in the title or the text.&lt;/p&gt;&lt;p&gt;&lt;b&gt;&quot;a phrase&quot;&lt;/b&gt; must stand as written; &lt;b&gt;-word&lt;/b&gt; or &lt;b&gt;-&quot;a phrase&quot;&lt;/b&gt; must not stand in the note; &lt;b&gt;#word&lt;/b&gt; is looked for in titles alone. Capitals and small letters match each other.&lt;/p&gt;&lt;p&gt;Enter and F3 go to the next match, Shift+Enter and Shift+F3 to the previous one; Escape clears the search.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Find &amp;next</source>
        <translation>Find &amp;next</translation>
    </message>
    <message>
        <source>Find p&amp;revious</source>
        <translation>Find p&amp;revious</translation>
    </message>
    <message>
        <source>Find in the n&amp;ote</source>
        <translation>Find in the n&amp;ote</translation>
    </message>
    <message>
        <source>Re&amp;place in the note</source>
        <translation>Re&amp;place in the note</translation>
    </message>
    <message>
        <source>Choose the note whose branch to search</source>
        <translation>Choose the note whose branch to search</translation>
    </message>
    <message>
        <source>No notes match in the branch “%1”</source>
        <translation>No notes match in the branch “%1”</translation>
    </message>
    <message>
        <source>1 note matches in the branch “%1”</source>
        <translation>1 note matches in the branch “%1”</translation>
    </message>
    <message>
        <source>%1 notes match in the branch “%2”</source>
        <translation>%1 notes match in the branch “%2”</translation>
    </message>
    <message>
        <source>Next match of the search</source>
        <translation>Next match of the search</translation>
    </message>
    <message>
        <source>Previous match of the search</source>
        <translation>Previous match of the search</translation>
    </message>
</context>
<context>
    <name>NoteHistoryDialog</name>
    <message>
        <source>restore an earlier text of “%1”</source>
        <translation>restore an earlier text of “%1”</translation>
    </message>
    <message>
        <source>Note history</source>
        <translation>Note history</translation>
    </message>
    <message numerus="yes">
        <source>%1  %2  (%n characters)</source>
        <translation>
            <numerusform>%1  %2  (%n character)</numerusform>
            <numerusform>%1  %2  (%n characters)</numerusform>
        </translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restore</translation>
    </message>
</context>
<context>
    <name>PasswordDialog</name>
    <message>
        <source>Enter password/confirm</source>
        <translation>Enter the password, then confirm it</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>SaveQueue</name>
    <message>
        <source>Make room on the disk or make the folder writable, then save again.</source>
        <translation>Make room on the disk or make the folder writable, then save again.</translation>
    </message>
    <message>
        <source>the whole tree, with your changes, is in the backup file %1</source>
        <translation>the whole tree, with your changes, is in the backup file %1</translation>
    </message>
    <message>
        <source>the changes since the last save are only in the program</source>
        <translation>the changes since the last save are only in the program</translation>
    </message>
    <message>
        <source>The database file %1 was replaced, but the new file could not be confirmed on disk; </source>
        <translation>The database file %1 was replaced, but the new file could not be confirmed on disk; </translation>
    </message>
    <message>
        <source>The database file %1 was left as it was; </source>
        <translation>The database file %1 was left as it was; </translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>Save failed</translation>
    </message>
    <message>
        <source>Backup kept</source>
        <translation>Backup kept</translation>
    </message>
    <message>
        <source>The backup file %1 held changes that the database file %2 never got. It was kept as %3.</source>
        <translation>The backup file %1 held changes that the database file %2 never got. It was kept as %3.</translation>
    </message>
    <message>
        <source>Could not write the backup file %1:
%2</source>
        <translation>Could not write the backup file %1:
%2</translation>
    </message>
    <message>
        <source>The tree is nested too deeply to be read again %1, so it was not put in place of the database file.</source>
        <translation>The tree is nested too deeply to be read again %1, so it was not put in place of the database file.</translation>
    </message>
    <message>
        <source>Move the most deeply nested items up (to the left) until no branch is more than about 90 levels deep, then save again.</source>
        <translation>Move the most deeply nested items up (to the left) until no branch is more than about 90 levels deep, then save again.</translation>
    </message>
    <message>
        <source>The backup file %1 does not read back as a tree %2, so it was not put in place of the database file.</source>
        <translation>The backup file %1 does not read back as a tree %2, so it was not put in place of the database file.</translation>
    </message>
    <message>
        <source>Save again.</source>
        <translation>Save again.</translation>
    </message>
    <message>
        <source>Could not replace the database file %1:
%2</source>
        <translation>Could not replace the database file %1:
%2</translation>
    </message>
    <message>
        <source>Изменилась дата %1
c  %2
на %3
Содержимое - неизменно
Резервная копия сохранена в temp.xml</source>
        <translation>The date of %1 changed
from %2
to %3
The content is unchanged
A backup copy was saved in temp.xml</translation>
    </message>
    <message>
        <source>Файл %1
от %2
 был изменен другой программой!
в %3
Резервная копия сохранена в temp.xml 

Принять изменения?</source>
        <translation>The file %1
of %2
was changed by another program
at %3
A backup copy was saved in temp.xml

Accept the changes?</translation>
    </message>
    <message>
        <source>No keeps this window&apos;s version; the other program&apos;s is then kept beside %1 under a dated name.</source>
        <translation>No keeps this window&apos;s version; the other program&apos;s is then kept beside %1 under a dated name.</translation>
    </message>
    <message>
        <source>The other program&apos;s version could not be kept as a copy, so it was not saved over:
%1</source>
        <translation>The other program&apos;s version could not be kept as a copy, so it was not saved over:
%1</translation>
    </message>
    <message>
        <source>Saving %1 before the program ends…</source>
        <translation>Saving %1 before the program ends…</translation>
    </message>
    <message>
        <source>Note history</source>
        <translation>Note history</translation>
    </message>
    <message>
        <source>The note history %1 was damaged. It was kept as %2, and a new one was begun; the save itself went through.</source>
        <translation>The note history %1 was damaged. It was kept as %2, and a new one was begun; the save itself went through.</translation>
    </message>
    <message>
        <source>The tree was saved, but its notes&apos; earlier versions could not be kept in %1:
%2

Saving goes on; this is not told again until the history can be written.</source>
        <translation>The tree was saved, but its notes&apos; earlier versions could not be kept in %1:
%2

Saving goes on; this is not told again until the history can be written.</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>%1 not found. It will be created automaticly</source>
        <translation>%1 not found. It will be created automatically</translation>
    </message>
    <message>
        <source>Error. cannot open </source>
        <translation>Error: cannot open</translation>
    </message>
    <message>
        <source>%1 %2; the tree document must be a file.</source>
        <translation>%1 %2; the tree document must be a file.</translation>
    </message>
    <message>
        <source>Error  </source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Error in %1 at position %2
%3</source>
        <translation>Error in %1 at position %2
%3</translation>
    </message>
    <message>
        <source>Error ! </source>
        <translation>Error</translation>
    </message>
    <message>
        <source>%1 Not found.
 Check &apos;database&apos; in %2</source>
        <translation>%1 not found.
Check &apos;database&apos; in %2</translation>
    </message>
    <message>
        <source>%1 %2; the database must be a file.
 Check &apos;database&apos; in %3</source>
        <translation>%1 %2; the database must be a file.
Check &apos;database&apos; in %3</translation>
    </message>
    <message>
        <source>%1 Not found.
 Check &apos;sync_script&apos; in %2</source>
        <translation>%1 not found.
Check &apos;sync_script&apos; in %2</translation>
    </message>
    <message>
        <source>%1 %2; the script must be a file.
 Check &apos;sync_script&apos; in %3</source>
        <translation>%1 %2; the script must be a file.
Check &apos;sync_script&apos; in %3</translation>
    </message>
    <message>
        <source>%1 Not found.
 Check &apos;img_dir&apos; in %2</source>
        <translation>%1 not found.
Check &apos;img_dir&apos; in %2</translation>
    </message>
    <message>
        <source>%1 could not be read: %2</source>
        <translation>%1 could not be read: %2</translation>
    </message>
    <message>
        <source>%1 Failed to save settings.json
Could not write %2:
%3</source>
        <translation>%1: failed to save the tree document
Could not write %2:
%3</translation>
    </message>
</context>
<context>
    <name>Spelling</name>
    <message>
        <source>Spelling is off: no dictionary is installed.</source>
        <translation>Spelling is off: no dictionary is installed.</translation>
    </message>
    <message>
        <source>Spelling is turned off.</source>
        <translation>Spelling is turned off.</translation>
    </message>
    <message>
        <source>The dictionaries are loading…</source>
        <translation>The dictionaries are loading…</translation>
    </message>
    <message>
        <source>Spelling is off: the dictionaries %1 could not be loaded.</source>
        <translation>Spelling is off: the dictionaries %1 could not be loaded.</translation>
    </message>
    <message>
        <source>Spelling is off: no dictionary is chosen.</source>
        <translation>Spelling is off: no dictionary is chosen.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; counts as right until the program ends, but your word list %2 could not be read, so it was left as it is.</source>
        <translation>&quot;%1&quot; counts as right until the program ends, but your word list %2 could not be read, so it was left as it is.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; counts as right until the program ends, but could not be kept in your word list %2.</source>
        <translation>&quot;%1&quot; counts as right until the program ends, but could not be kept in your word list %2.</translation>
    </message>
</context>
<context>
    <name>SpellingMenu</name>
    <message>
        <source>&amp;Spelling</source>
        <translation>&amp;Spelling</translation>
    </message>
    <message>
        <source>&amp;Check spelling</source>
        <translation>&amp;Check spelling</translation>
    </message>
</context>
<context>
    <name>SyncRun</name>
    <message>
        <source>Sync error ! </source>
        <translation>Sync error</translation>
    </message>
    <message>
        <source> Cannot run %1
</source>
        <translation>Cannot run %1
</translation>
    </message>
    <message>
        <source> Cannot run %1 %2
</source>
        <translation>Cannot run %1: it %2
</translation>
    </message>
    <message>
        <source> Cannot run %1: its argument, the list of %2 changed items, is longer than this system passes to a program.
The list was kept (&quot;changed_id&quot; in %3).
</source>
        <translation>Cannot run %1: its argument, the list of %2 changed items, is longer than this system passes to a program.
The list was kept (&quot;changed_id&quot; in %3).
</translation>
    </message>
    <message>
        <source>Starting</source>
        <translation>Starting</translation>
    </message>
    <message>
        <source>%1 [syncing %2]</source>
        <translation>%1 [syncing %2]</translation>
    </message>
    <message>
        <source>%1 [synced]</source>
        <translation>%1 [synced]</translation>
    </message>
    <message>
        <source>%1 [sync error]</source>
        <translation>%1 [sync error]</translation>
    </message>
    <message>
        <source>Error ! </source>
        <translation>Error</translation>
    </message>
    <message>
        <source> Cannot write kbk.log
</source>
        <translation>Cannot write kbk.log
</translation>
    </message>
    <message>
        <source> Ошибка синхронизация. Код ошибки:%1
%2
 смотри sync.log
</source>
        <translation>Synchronisation failed. Exit code: %1
%2
see kbk.log
</translation>
    </message>
    <message>
        <source>the tree could not be saved, so the script did not run</source>
        <translation>the tree could not be saved, so the script did not run</translation>
    </message>
    <message>
        <source>cannot run %1</source>
        <translation>cannot run %1</translation>
    </message>
    <message>
        <source>the list of changed items is too long to hand to %1</source>
        <translation>the list of changed items is too long to hand to %1</translation>
    </message>
    <message>
        <source>cannot write the log %1</source>
        <translation>cannot write the log %1</translation>
    </message>
    <message>
        <source>the script ended with code %1; its output is in %2</source>
        <translation>the script ended with code %1; its output is in %2</translation>
    </message>
    <message>
        <source>... and %1 more (listed in kbk.log)</source>
        <translation>... and %1 more (listed in kbk.log)</translation>
    </message>
    <message>
        <source>Synchronisation</source>
        <translation>Synchronisation</translation>
    </message>
    <message>
        <source>Notes were changed differently on both computers. Each keeps this computer&apos;s version in its place; the other computer&apos;s stands right after it as a conflict copy. Conflict copies made: %1

%2

Keep what you want of each pair and remove the other note. Search for the copies now?</source>
        <translation>Notes were changed differently on both computers. Each keeps this computer&apos;s version in its place; the other computer&apos;s stands right after it as a conflict copy. Conflict copies made: %1

%2

Keep what you want of each pair and remove the other note. Search for the copies now?</translation>
    </message>
</context>
<context>
    <name>SyncScript</name>
    <message>
        <source>[... the first %1 characters are left out; the whole output is in kbk.log]
</source>
        <translation>[... the first %1 characters are left out; the whole output is in kbk.log]
</translation>
    </message>
</context>
<context>
    <name>TaskModel</name>
    <message>
        <source>tick “%1”</source>
        <translation>tick “%1”</translation>
    </message>
    <message>
        <source>count “%1”</source>
        <translation>count “%1”</translation>
    </message>
    <message>
        <source>cost of “%1”</source>
        <translation>cost of “%1”</translation>
    </message>
    <message>
        <source>planned value of “%1”</source>
        <translation>planned value of “%1”</translation>
    </message>
    <message>
        <source>Planned</source>
        <translation>Planned</translation>
    </message>
    <message>
        <source>Elapsed</source>
        <translation>Elapsed</translation>
    </message>
    <message>
        <source>Cannot move</source>
        <translation>Cannot move</translation>
    </message>
    <message>
        <source>This place of &quot;%1&quot; is a linked copy. The database keeps only what stands below the first place of a note, so &quot;%2&quot; would be lost at the next start.
Move it below the first place of &quot;%1&quot; instead.</source>
        <translation>This place of &quot;%1&quot; is a linked copy. The database keeps only what stands below the first place of a note, so &quot;%2&quot; would be lost at the next start.
Move it below the first place of &quot;%1&quot; instead.</translation>
    </message>
    <message>
        <source>Error in XML</source>
        <translation>Error in XML</translation>
    </message>
    <message>
        <source>duplicate ID:%1</source>
        <translation>duplicate ID: %1</translation>
    </message>
    <message>
        <source>%1 more duplicate IDs in %2 (listed in the debug output). Every note was read; a link to such an ID shows the last note that has it.</source>
        <translation>%1 more duplicate IDs in %2 (listed in the debug output). Every note was read; a link to such an ID shows the last note that has it.</translation>
    </message>
    <message>
        <source>Error tinyxml2::XMLError=%1
 Check merge conflict by looking  &apos;&lt;&lt;&lt;&lt;&lt;&lt;&lt; HEAD&apos; in xml</source>
        <translation>Error tinyxml2::XMLError=%1
Check for a merge conflict by looking for &apos;&lt;&lt;&lt;&lt;&lt;&lt;&lt; HEAD&apos; in the XML</translation>
    </message>
    <message>
        <source>%1 %2; the database must be a file.</source>
        <translation>%1 %2; the database must be a file.</translation>
    </message>
    <message>
        <source>The links in %1 multiply beyond what can be shown: the tree would hold more than %2 items or go more than %3 levels deep. Nothing was loaded, and the file was left as it is.</source>
        <translation>The links in %1 multiply beyond what can be shown: the tree would hold more than %2 items or go more than %3 levels deep. Nothing was loaded, and the file was left as it is.</translation>
    </message>
    <message>
        <source>could not be opened: %1</source>
        <translation>could not be opened: %1</translation>
    </message>
    <message>
        <source>could not be read: %1</source>
        <translation>could not be read: %1</translation>
    </message>
    <message>
        <source>A task&apos;s planned value, in minutes, and in brackets the sum of its branch (hours:minutes from 60 on). Its check box counts the value in the sums: a task that is not ticked there, or is done, adds nothing and ends the sum of its branch.</source>
        <translation>A task&apos;s planned value, in minutes, and in brackets the sum of its branch (hours:minutes from 60 on). Its check box counts the value in the sums: a task that is not ticked there, or is done, adds nothing and ends the sum of its branch.</translation>
    </message>
    <message>
        <source>Line %1 of %2 starts with a merge conflict marker: a merge by lines left both sides in the file, and nothing was loaded.
Mend the conflict by looking for &apos;&lt;&lt;&lt;&lt;&lt;&lt;&lt; HEAD&apos; in the XML, then reload.</source>
        <translation>Line %1 of %2 starts with a merge conflict marker: a merge by lines left both sides in the file, and nothing was loaded.
Mend the conflict by looking for &apos;&lt;&lt;&lt;&lt;&lt;&lt;&lt; HEAD&apos; in the XML, then reload.</translation>
    </message>
    <message>
        <source>Error tinyxml2::XMLError=%1
 Check merge conflict by looking  &apos;&lt;&lt;&lt;&lt;&lt;&lt;&lt; HEAD&apos; in xml
%2 %3</source>
        <translation>Error tinyxml2::XMLError=%1
Check for a merge conflict by looking for &apos;&lt;&lt;&lt;&lt;&lt;&lt;&lt; HEAD&apos; in the XML
%2 %3</translation>
    </message>
    <message>
        <source>clone %1</source>
        <translation>clone %1</translation>
    </message>
    <message>
        <source>move %1</source>
        <translation>move %1</translation>
    </message>
</context>
<context>
    <name>TreeHistory</name>
    <message>
        <source>Info1</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>The note is removed from every place where its parent stands, so that all of them stay alike.</source>
        <translation>The note is removed from every place where its parent stands, so that all of them stay alike.</translation>
    </message>
    <message>
        <source>remove “%1”</source>
        <translation>remove “%1”</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>The link was not made: the tree would then hold more than %1 items or go more than %2 levels deep, beyond what can be shown and saved.</source>
        <translation>The link was not made: the tree would then hold more than %1 items or go more than %2 levels deep, beyond what can be shown and saved.</translation>
    </message>
    <message>
        <source>move right “%1”</source>
        <translation>move right “%1”</translation>
    </message>
</context>
<context>
    <name>TreeImport</name>
    <message>
        <source>Importing %1…</source>
        <translation>Importing %1…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Notes of other programs (*.ctd *.ctb *.ctz *.ctx *.trln *.opml *.md *.markdown *.txt)</source>
        <translation>Notes of other programs (*.ctd *.ctb *.ctz *.ctx *.trln *.opml *.md *.markdown *.txt)</translation>
    </message>
    <message>
        <source>A folder of Markdown files: any file in it (*.md *.markdown *.txt)</source>
        <translation>A folder of Markdown files: any file in it (*.md *.markdown *.txt)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>%1 is in no format that can be imported.</source>
        <translation>%1 is in no format that can be imported.</translation>
    </message>
    <message>
        <source>%1 could not be imported:
%2</source>
        <translation>%1 could not be imported:
%2</translation>
    </message>
    <message>
        <source>The image folder %1 cannot be made.</source>
        <translation>The image folder %1 cannot be made.</translation>
    </message>
    <message>
        <source>Imported from %1</source>
        <translation>Imported from %1</translation>
    </message>
    <message>
        <source>import “%1”</source>
        <translation>import “%1”</translation>
    </message>
</context>
<context>
    <name>UndoHistory</name>
    <message>
        <source>typing in %1</source>
        <translation>typing in %1</translation>
    </message>
</context>
<context>
    <name>Workspace</name>
    <message>
        <source>cannot read %1: %2</source>
        <translation>cannot read %1: %2</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>cannot write %1: %2</translation>
    </message>
    <message>
        <source>cannot make the folder %1</source>
        <translation>cannot make the folder %1</translation>
    </message>
    <message>
        <source>%1 is a file, not a folder</source>
        <translation>%1 is a file, not a folder</translation>
    </message>
    <message>
        <source>%1 holds files but no kbk.ini, so it is no workspace; name an empty or new folder instead</source>
        <translation>%1 holds files but no kbk.ini, so it is no workspace; name an empty or new folder instead</translation>
    </message>
    <message>
        <source>the welcome workspace %1 is missing</source>
        <translation>the welcome workspace %1 is missing</translation>
    </message>
    <message>
        <source>cannot make a folder in %1: %2</source>
        <translation>cannot make a folder in %1: %2</translation>
    </message>
    <message>
        <source>cannot replace the empty folder %1</source>
        <translation>cannot replace the empty folder %1</translation>
    </message>
    <message>
        <source>cannot move the new workspace to %1</source>
        <translation>cannot move the new workspace to %1</translation>
    </message>
</context>
<context>
    <name>convert</name>
    <message>
        <source>%1 is an encrypted CherryTree file. Open it in CherryTree and save it unencrypted (as .ctd or .ctb) first.</source>
        <translation>%1 is an encrypted CherryTree file. Open it in CherryTree and save it unencrypted (as .ctd or .ctb) first.</translation>
    </message>
    <message>
        <source>The tree is more than %1 levels deep (line %2).</source>
        <translation>The tree is more than %1 levels deep (line %2).</translation>
    </message>
    <message>
        <source>%1 is not a CherryTree document: its root element is not &quot;cherrytree&quot;.</source>
        <translation>%1 is not a CherryTree document: its root element is not &quot;cherrytree&quot;.</translation>
    </message>
    <message>
        <source>The import was cancelled.</source>
        <translation>The import was cancelled.</translation>
    </message>
    <message>
        <source>The tree is more than %1 levels deep (node %2).</source>
        <translation>The tree is more than %1 levels deep (node %2).</translation>
    </message>
    <message>
        <source>%1 %2.</source>
        <translation>%1 %2.</translation>
    </message>
    <message>
        <source>%1 does not exist.</source>
        <translation>%1 does not exist.</translation>
    </message>
    <message>
        <source>%1 is not a CherryTree database: %2.</source>
        <translation>%1 is not a CherryTree database: %2.</translation>
    </message>
    <message>
        <source>%1 holds more than %2 notes.</source>
        <translation>%1 holds more than %2 notes.</translation>
    </message>
    <message>
        <source>%1 coloured passages kept without their colour</source>
        <translation>%1 coloured passages kept without their colour</translation>
    </message>
    <message>
        <source>%1 underlined passages kept without the line</source>
        <translation>%1 underlined passages kept without the line</translation>
    </message>
    <message>
        <source>%1 aligned passages kept at the left</source>
        <translation>%1 aligned passages kept at the left</translation>
    </message>
    <message>
        <source>%1 anchors left out</source>
        <translation>%1 anchors left out</translation>
    </message>
    <message>
        <source>%1 attached files left out</source>
        <translation>%1 attached files left out</translation>
    </message>
    <message>
        <source>%1 notes&apos; tags left out</source>
        <translation>%1 notes&apos; tags left out</translation>
    </message>
    <message>
        <source>%1 other files left in the folder</source>
        <translation>%1 other files left in the folder</translation>
    </message>
    <message>
        <source>%1 pictures that could not be found or read</source>
        <translation>%1 pictures that could not be found or read</translation>
    </message>
    <message>
        <source>%1 places that would hold a note below itself</source>
        <translation>%1 places that would hold a note below itself</translation>
    </message>
    <message>
        <source>%1 is larger than %2 MiB.</source>
        <translation>%1 is larger than %2 MiB.</translation>
    </message>
    <message>
        <source>%1 is not well-formed XML: %2 (line %3).</source>
        <translation>%1 is not well-formed XML: %2 (line %3).</translation>
    </message>
    <message>
        <source>Cannot make the picture folder %1.</source>
        <translation>Cannot make the picture folder %1.</translation>
    </message>
    <message>
        <source>Cannot write the picture %1: %2</source>
        <translation>Cannot write the picture %1: %2</translation>
    </message>
    <message>
        <source>%1 exists already; --force replaces it.</source>
        <translation>%1 exists already; --force replaces it.</translation>
    </message>
    <message>
        <source>kestrelbook-convert: cannot tell the format of %1; name it with --from.
</source>
        <translation>kestrelbook-convert: cannot tell the format of %1; name it with --from.
</translation>
    </message>
    <message>
        <source>kestrelbook-convert: cannot read %1 as %2: %3
Nothing was written.
</source>
        <translation>kestrelbook-convert: cannot read %1 as %2: %3
Nothing was written.
</translation>
    </message>
    <message>
        <source>kestrelbook-convert: cannot write %1: %2
Nothing was written.
</source>
        <translation>kestrelbook-convert: cannot write %1: %2
Nothing was written.
</translation>
    </message>
    <message>
        <source>kestrelbook-convert: %1 → %2: %3 notes, %4 clones, %5 pictures.
</source>
        <translation>kestrelbook-convert: %1 → %2: %3 notes, %4 clones, %5 pictures.
</translation>
    </message>
    <message>
        <source>Not carried over: %1.
</source>
        <translation>Not carried over: %1.
</translation>
    </message>
    <message>
        <source>Left in the folder: %1
</source>
        <translation>Left in the folder: %1
</translation>
    </message>
    <message>
        <source>usage: kestrelbook-convert [--from FORMAT] [--force] INPUT OUTPUT.xml
Turns a tree of notes from another program into a new database file with its picture folder &quot;img&quot; beside it.
Formats: %1. The format follows from INPUT&apos;s extension or a folder unless --from names it; --force replaces an existing OUTPUT.
Exit codes: 0 done, 1 INPUT cannot be read, 2 wrong arguments, 3 OUTPUT could not be written.
</source>
        <translation>usage: kestrelbook-convert [--from FORMAT] [--force] INPUT OUTPUT.xml
Turns a tree of notes from another program into a new database file with its picture folder &quot;img&quot; beside it.
Formats: %1. The format follows from INPUT&apos;s extension or a folder unless --from names it; --force replaces an existing OUTPUT.
Exit codes: 0 done, 1 INPUT cannot be read, 2 wrong arguments, 3 OUTPUT could not be written.
</translation>
    </message>
    <message>
        <source>The folder %1 is more than %2 levels deep.</source>
        <translation>The folder %1 is more than %2 levels deep.</translation>
    </message>
    <message>
        <source>The folder %1 links back to a folder that holds it.</source>
        <translation>The folder %1 links back to a folder that holds it.</translation>
    </message>
    <message>
        <source>The folder holds more than %1 notes.</source>
        <translation>The folder holds more than %1 notes.</translation>
    </message>
    <message>
        <source>The picture %1 in %2 (line %3) lies outside the folder.</source>
        <translation>The picture %1 in %2 (line %3) lies outside the folder.</translation>
    </message>
    <message>
        <source>%1 is not a folder.</source>
        <translation>%1 is not a folder.</translation>
    </message>
    <message>
        <source>%1 is not an OPML document: its root element is not &quot;opml&quot; with a &quot;body&quot;.</source>
        <translation>%1 is not an OPML document: its root element is not &quot;opml&quot; with a &quot;body&quot;.</translation>
    </message>
    <message>
        <source>The node %1 is named as a child but not defined.</source>
        <translation>The node %1 is named as a child but not defined.</translation>
    </message>
    <message>
        <source>%1 is not well-formed JSON: %2 (line %3).</source>
        <translation>%1 is not well-formed JSON: %2 (line %3).</translation>
    </message>
    <message>
        <source>%1 is not a TreeLine file: it has no &quot;nodes&quot; and &quot;topnodes&quot;.</source>
        <translation>%1 is not a TreeLine file: it has no &quot;nodes&quot; and &quot;topnodes&quot;.</translation>
    </message>
    <message>
        <source>kestrelbook-convert: no format is named %1.
</source>
        <translation>kestrelbook-convert: no format is named %1.
</translation>
    </message>
    <message>
        <source>kestrelbook-convert: no format is named %1; --to takes %2.
</source>
        <translation>kestrelbook-convert: no format is named %1; --to takes %2.
</translation>
    </message>
    <message>
        <source>kestrelbook-convert: cannot read %1: %2
Nothing was written.
</source>
        <translation>kestrelbook-convert: cannot read %1: %2
Nothing was written.
</translation>
    </message>
    <message>
        <source>Password of the protected note &quot;%1&quot; (Enter alone leaves it closed): </source>
        <translation>Password of the protected note &quot;%1&quot; (Enter alone leaves it closed): </translation>
    </message>
    <message>
        <source>kestrelbook-convert: %1
</source>
        <translation>kestrelbook-convert: %1
</translation>
    </message>
    <message>
        <source>Protected notes written with their title alone: %1.
</source>
        <translation>Protected notes written with their title alone: %1.
</translation>
    </message>
    <message>
        <source>No note has the id %1.</source>
        <translation>No note has the id %1.</translation>
    </message>
    <message>
        <source>This note is protected.</source>
        <translation>This note is protected.</translation>
    </message>
    <message>
        <source>The export was cancelled.</source>
        <translation>The export was cancelled.</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>(untitled)</source>
        <translation>(untitled)</translation>
    </message>
    <message>
        <source>This note is shown in full at another place: %1.</source>
        <translation>This note is shown in full at another place: %1.</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 is a folder.</translation>
    </message>
    <message>
        <source>%1 exists already; it is replaced only when asked to.</source>
        <translation>%1 exists already; it is replaced only when asked to.</translation>
    </message>
    <message>
        <source>Cannot write %1.</source>
        <translation>Cannot write %1.</translation>
    </message>
    <message>
        <source>   or: kestrelbook-convert [--to FORMAT] [--branch ID] [--include-protected] [--force] DATABASE.xml OUTPUT
Writes the tree of a database, or the branch of the note with that id, with the pictures of the folder &quot;img&quot; beside it.
Formats: %1. The format follows from OUTPUT&apos;s extension unless --to names it; any other OUTPUT is a Markdown folder, which must not exist or be empty. Protected notes are written with their title alone; --include-protected asks for each one&apos;s password on the terminal.
</source>
        <translation>   or: kestrelbook-convert [--to FORMAT] [--branch ID] [--include-protected] [--force] DATABASE.xml OUTPUT
Writes the tree of a database, or the branch of the note with that id, with the pictures of the folder &quot;img&quot; beside it.
Formats: %1. The format follows from OUTPUT&apos;s extension unless --to names it; any other OUTPUT is a Markdown folder, which must not exist or be empty. Protected notes are written with their title alone; --include-protected asks for each one&apos;s password on the terminal.
</translation>
    </message>
    <message>
        <source>The folder cannot be made.</source>
        <translation>The folder cannot be made.</translation>
    </message>
    <message>
        <source>Cannot replace %1.</source>
        <translation>Cannot replace %1.</translation>
    </message>
    <message>
        <source>The folder %1 is not empty.</source>
        <translation>The folder %1 is not empty.</translation>
    </message>
    <message>
        <source>%1 does not describe this folder: %2</source>
        <translation>%1 does not describe this folder: %2</translation>
    </message>
    <message>
        <source>it cannot be read</source>
        <translation>it cannot be read</translation>
    </message>
    <message>
        <source>not a form this program writes</source>
        <translation>not a form this program writes</translation>
    </message>
    <message>
        <source>too many notes</source>
        <translation>too many notes</translation>
    </message>
    <message>
        <source>the id &quot;%1&quot; is missing or taken twice</source>
        <translation>the id &quot;%1&quot; is missing or taken twice</translation>
    </message>
    <message>
        <source>the note &quot;%1&quot; comes before its parent</source>
        <translation>the note &quot;%1&quot; comes before its parent</translation>
    </message>
    <message>
        <source>the tree is too deep</source>
        <translation>the tree is too deep</translation>
    </message>
    <message>
        <source>the file of the note &quot;%1&quot; cannot be read</source>
        <translation>the file of the note &quot;%1&quot; cannot be read</translation>
    </message>
    <message>
        <source>a picture of the note &quot;%1&quot; is not in place</source>
        <translation>a picture of the note &quot;%1&quot; is not in place</translation>
    </message>
    <message>
        <source>the children of &quot;%1&quot; are not as listed</source>
        <translation>the children of &quot;%1&quot; are not as listed</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Cannot read %1: %2</translation>
    </message>
</context>
<context>
    <name>treeexport</name>
    <message>
        <source>Web page (*.html)</source>
        <translation>Web page (*.html)</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Markdown folder (*)</source>
        <translation>Markdown folder (*)</translation>
    </message>
    <message>
        <source>OPML outline (*.opml)</source>
        <translation>OPML outline (*.opml)</translation>
    </message>
    <message>
        <source>Exporting to %1…</source>
        <translation>Exporting to %1…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Export the branch</source>
        <translation>Export the branch</translation>
    </message>
    <message>
        <source>Export the tree</source>
        <translation>Export the tree</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Notes exported to %1: %2.</source>
        <translation>Notes exported to %1: %2.</translation>
    </message>
    <message>
        <source>Protected notes written with their title alone: %1.</source>
        <translation>Protected notes written with their title alone: %1.</translation>
    </message>
</context>
</TS>
