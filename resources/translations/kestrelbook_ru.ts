<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>DatabaseFile</name>
    <message>
        <source>it holds changes that the database file never got, and it could not be kept as %1: %2</source>
        <translation>в нём есть изменения, которых нет в файле базы данных, и его не удалось сохранить как %1: %2</translation>
    </message>
    <message>
        <source>%1 could not be read: %2</source>
        <translation>не удалось прочитать %1: %2</translation>
    </message>
</context>
<context>
    <name>Document</name>
    <message>
        <source>Planned</source>
        <translation>План</translation>
    </message>
    <message>
        <source>another copy of Kestrelbook (process %1 on %2)</source>
        <translation>другой экземпляр Kestrelbook (процесс %1 на %2)</translation>
    </message>
    <message>
        <source>%1 has this workspace open.</source>
        <translation>%1 уже открыл эту рабочую папку.</translation>
    </message>
    <message>
        <source>Kestrelbook is already running</source>
        <translation>Kestrelbook уже запущен</translation>
    </message>
    <message>
        <source>The workspace %1 is open in %2.

Use that window, or close it and start again: two copies would save over each other&apos;s notes.</source>
        <translation>Рабочая папка %1 открыта в программе: %2.

Работайте в том окне или закройте его и запустите программу снова: две копии затирали бы заметки друг друга.</translation>
    </message>
    <message>
        <source>there is no kbk.ini in %1 to name one. Run kestrelbook-start for a ready workspace, or put the path of a tree document into kbk.ini and start again.</source>
        <translation>в %1 нет файла kbk.ini, который бы его указывал. Запустите kestrelbook-start, чтобы получить готовую рабочую папку, или впишите путь к документу дерева в kbk.ini и запустите программу снова.</translation>
    </message>
    <message>
        <source>%1 was not found. Fill in default.json, written here, name it in kbk.ini and start again.</source>
        <translation>%1 не найден. Заполните созданный здесь default.json, укажите его в kbk.ini и запустите программу снова.</translation>
    </message>
    <message>
        <source>%1 could not be used, as the message said. Mend it and start again.</source>
        <translation>%1 нельзя использовать (причина — в сообщении). Исправьте его и запустите программу снова.</translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>Сохранение не удалось</translation>
    </message>
    <message>
        <source>The tree could not be saved, as the previous message says.

Quit without saving?
No keeps the window open, so that you can save again once the cause is mended.</source>
        <translation>Дерево не удалось сохранить (причина — в предыдущем сообщении).

Выйти без сохранения?
«Нет» оставляет окно открытым, чтобы сохранить снова, когда причина будет устранена.</translation>
    </message>
    <message>
        <source>Recover unsaved changes</source>
        <translation>Восстановить несохранённые изменения</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Перечитать</translation>
    </message>
    <message>
        <source>The changes made since the last save are lost when the tree is read again from %1.

Reload anyway?</source>
        <translation>Изменения после последнего сохранения будут потеряны, если перечитать дерево из %1.

Всё равно перечитать?</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>The tree of %1 could not be saved, so it stays open.
Save it first, then open the other tree document.</source>
        <translation>Дерево %1 не удалось сохранить, поэтому оно остаётся открытым.
Сначала сохраните его, затем откройте другой документ дерева.</translation>
    </message>
    <message>
        <source>%1 could not be saved, so it stays open.
Mend the cause, then open the other tree document.</source>
        <translation>%1 не удалось сохранить, поэтому он остаётся открытым.
Устраните причину, затем откройте другой документ дерева.</translation>
    </message>
    <message>
        <source>%1 could not be written: %2
The next start opens the tree document it named before.</source>
        <translation>Не удалось записать %1: %2
При следующем запуске откроется документ дерева, который был указан в нём раньше.</translation>
    </message>
    <message>
        <source>kbk.ini in %1 could not be read: %2. Nothing was written; mend it, or put the path of a tree document into a new kbk.ini, and start again.</source>
        <translation>kbk.ini в %1 не удалось прочитать: %2. Ничего не записано; исправьте его или запишите путь к документу дерева в новый kbk.ini и запустите программу снова.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number of zero or more. The planned value stays as it was.</source>
        <translation>«%1» — не число от нуля и больше. Плановое значение осталось прежним.</translation>
    </message>
    <message>
        <source>%1 could not be kept as a copy, so the backup&apos;s tree was not opened:
%2

%1 is opened as it is, and the backup is kept as with No.</source>
        <translation>Не удалось сохранить копию %1, поэтому дерево из резервной копии не открыто:
%2

%1 открывается как есть, а резервная копия сохраняется, как при ответе «Нет».</translation>
    </message>
    <message>
        <source>%1, as it was at the start, is kept as %2.</source>
        <translation>%1 в том виде, каким он был при запуске, сохранён как %2.</translation>
    </message>
    <message>
        <source>The backup %1 is kept as %2.</source>
        <translation>Резервная копия %1 сохранена как %2.</translation>
    </message>
    <message>
        <source>Kestrelbook did not end properly last time, and the backup %1 holds changes that %2 lacks.

Open the backup&apos;s tree? It goes into %2 at the next save.
Whether %2 changed after the backup was made cannot be told, so Yes first keeps %2 as it is, under a dated name beside it.
No opens %2 as it is and keeps the backup under a dated name beside the backup.</source>
        <translation>В прошлый раз Kestrelbook завершился некорректно, и в резервной копии %1 есть изменения, которых нет в %2.

Открыть дерево из резервной копии? При следующем сохранении оно попадёт в %2.
Нельзя определить, менялся ли %2 после создания резервной копии, поэтому «Да» сначала сохраняет %2 как есть рядом с ним под именем с датой.
«Нет» открывает %2 как есть и сохраняет резервную копию рядом с ней под именем с датой.</translation>
    </message>
    <message>
        <source>Kestrelbook did not end properly last time, and the backup %1 holds changes that %2 lacks.

Open the backup&apos;s tree? It goes into %2 at the next save.
%2 changed after the backup was made (a sync, say), so Yes first keeps %2 as it is, under a dated name beside it.
No opens %2 as it is and keeps the backup under a dated name beside the backup.</source>
        <translation>В прошлый раз Kestrelbook завершился некорректно, и в резервной копии %1 есть изменения, которых нет в %2.

Открыть дерево из резервной копии? При следующем сохранении оно попадёт в %2.
%2 изменился после создания резервной копии (например, при синхронизации), поэтому «Да» сначала сохраняет %2 как есть рядом с ним под именем с датой.
«Нет» открывает %2 как есть и сохраняет резервную копию рядом с ней под именем с датой.</translation>
    </message>
    <message>
        <source>Kestrelbook did not end properly last time, and the backup %1 holds changes that %2 lacks.

Open the backup&apos;s tree? It goes into %2 at the next save.
No opens %2 as it is and keeps the backup under a dated name beside the backup.</source>
        <translation>В прошлый раз Kestrelbook завершился некорректно, и в резервной копии %1 есть изменения, которых нет в %2.

Открыть дерево из резервной копии? При следующем сохранении оно попадёт в %2.
«Нет» открывает %2 как есть и сохраняет резервную копию рядом с ней под именем с датой.</translation>
    </message>
    <message>
        <source>%1 is not a tree document, so %2 stays open.</source>
        <translation>%1 — не документ дерева, поэтому остаётся открытым %2.</translation>
    </message>
</context>
<context>
    <name>FileWriter</name>
    <message>
        <source>could not sync the file to disk: %1</source>
        <translation>не удалось сбросить файл на диск: %1</translation>
    </message>
    <message>
        <source>no file handle</source>
        <translation>нет дескриптора файла</translation>
    </message>
    <message>
        <source>could not sync the folder: %1</source>
        <translation>не удалось сбросить папку на диск: %1</translation>
    </message>
    <message>
        <source>could not open the folder to sync it: %1</source>
        <translation>не удалось открыть папку, чтобы сбросить её на диск: %1</translation>
    </message>
    <message>
        <source>could not open the new file to read it back: %1</source>
        <translation>не удалось открыть новый файл для проверочного чтения: %1</translation>
    </message>
    <message>
        <source>could not read the new file back: %1</source>
        <translation>не удалось прочитать новый файл для проверки: %1</translation>
    </message>
    <message>
        <source>the new file reads back different from what was written (%1 bytes read, %2 written, the first difference at byte %3)</source>
        <translation>новый файл читается не так, как был записан (прочитано байт: %1, записано: %2, первое различие в байте %3)</translation>
    </message>
    <message>
        <source>is the disk full?</source>
        <translation>диск переполнен?</translation>
    </message>
    <message>
        <source>only %1 of %2 bytes could be written (%3)</source>
        <translation>удалось записать только %1 из %2 байт (%3)</translation>
    </message>
    <message>
        <source>could not create a temporary file beside it: %1</source>
        <translation>не удалось создать рядом временный файл: %1</translation>
    </message>
    <message>
        <source>could not flush the file: %1</source>
        <translation>не удалось дописать буфер файла: %1</translation>
    </message>
    <message>
        <source>could not close the file: %1</source>
        <translation>не удалось закрыть файл: %1</translation>
    </message>
    <message>
        <source>could not put the new file in place: %1</source>
        <translation>не удалось поставить новый файл на место старого: %1</translation>
    </message>
    <message>
        <source>the other file could not be read: %1</source>
        <translation>не удалось прочитать другой файл: %1</translation>
    </message>
</context>
<context>
    <name>FindBar</name>
    <message>
        <source>Previous</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Далее</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Replace</source>
        <translation>Заменить</translation>
    </message>
    <message>
        <source>Replace all</source>
        <translation>Заменить все</translation>
    </message>
    <message>
        <source>Find in the note:</source>
        <translation>Найти в заметке:</translation>
    </message>
    <message>
        <source>Replace with:</source>
        <translation>Заменить на:</translation>
    </message>
    <message>
        <source>Not found</source>
        <translation>Не найдено</translation>
    </message>
    <message>
        <source>Replaced: %1</source>
        <translation>Заменено: %1</translation>
    </message>
    <message>
        <source>Next match in the note</source>
        <translation>Следующее совпадение в заметке</translation>
    </message>
    <message>
        <source>Previous match in the note</source>
        <translation>Предыдущее совпадение в заметке</translation>
    </message>
    <message>
        <source>Replace the match in the note</source>
        <translation>Заменить совпадение в заметке</translation>
    </message>
    <message>
        <source>Close the find bar</source>
        <translation>Закрыть панель поиска</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>%1

This note&apos;s text is protected with a password. Open the welcome notes in a workspace of your own to read it.</source>
        <translation>%1

Текст этой заметки защищён паролем. Чтобы прочитать его, откройте приветственные заметки в своей рабочей папке.</translation>
    </message>
    <message>
        <source>Welcome notes (read-only)</source>
        <translation>Приветственные заметки (только чтение)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Справка</translation>
    </message>
    <message>
        <source>&amp;Keys</source>
        <translation>&amp;Клавиши</translation>
    </message>
    <message>
        <source>Show the &amp;welcome notes</source>
        <translation>Показать приветственные &amp;заметки</translation>
    </message>
    <message>
        <source>&amp;About Kestrelbook</source>
        <translation>&amp;О программе Kestrelbook</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Клавиши</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Команда</translation>
    </message>
</context>
<context>
    <name>HistoryStore</name>
    <message>
        <source>The note history %1 could not be written.</source>
        <translation>Не удалось записать историю заметок %1.</translation>
    </message>
    <message>
        <source>The note history %1 could not be read.</source>
        <translation>Не удалось прочитать историю заметок %1.</translation>
    </message>
</context>
<context>
    <name>ImageFolders</name>
    <message numerus="yes">
        <source>Folder %1 is not empty and contains %n files! .Delete folder ? </source>
        <translation>
            <numerusform>Папка %1 не пуста: в ней %n файл. Удалить папку?</numerusform>
            <numerusform>Папка %1 не пуста: в ней %n файла. Удалить папку?</numerusform>
            <numerusform>Папка %1 не пуста: в ней %n файлов. Удалить папку?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>InputLimits</name>
    <message>
        <source>is a folder</source>
        <translation>папка</translation>
    </message>
    <message>
        <source>is not a regular file (a pipe, a device or a socket)</source>
        <translation>не обычный файл (канал, устройство или сокет)</translation>
    </message>
</context>
<context>
    <name>ItemView</name>
    <message>
        <source>Error! </source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Cannot create dir %1</source>
        <translation>Не удаётся создать папку %1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Невозможно вставить изображение
Директория изображений %1 
 уже существует для другой заметки с таким же именем.
Переименуйте заголовок любой из двух заметок</source>
        <translation>Невозможно вставить изображение
Директория изображений %1
уже существует для другой заметки с таким же именем.
Переименуйте заголовок любой из двух заметок</translation>
    </message>
    <message>
        <source>Error ! </source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Error writing image %1</source>
        <translation>Ошибка записи изображения %1</translation>
    </message>
    <message>
        <source>task</source>
        <translation>задача</translation>
    </message>
    <message>
        <source>lock title</source>
        <translation>закрепить заголовок</translation>
    </message>
    <message>
        <source>pass</source>
        <translation>пароль</translation>
    </message>
    <message>
        <source>linked with:</source>
        <translation>связана с:</translation>
    </message>
    <message>
        <source>time</source>
        <translation>время</translation>
    </message>
    <message>
        <source>start</source>
        <translation>начало</translation>
    </message>
    <message>
        <source>stop</source>
        <translation>конец</translation>
    </message>
    <message>
        <source>put img</source>
        <translation>вставить изобр.</translation>
    </message>
    <message>
        <source>ReadOnly</source>
        <translation>Только чтение</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Моно</translation>
    </message>
    <message>
        <source>PlainText</source>
        <translation>Текст</translation>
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
        <translation>Открыть ссылку</translation>
    </message>
    <message>
        <source>The note links to
%1
which is not a web address. Open it?</source>
        <translation>Заметка ссылается на
%1
— это не веб-адрес. Открыть?</translation>
    </message>
    <message>
        <source>Невозможно переименовать 
%1
%2</source>
        <translation>Невозможно переименовать
%1
в
%2</translation>
    </message>
    <message>
        <source>Невозможно переименовать 
%1
=&gt;
%2</source>
        <translation>Невозможно переименовать
%1
=&gt;
%2</translation>
    </message>
    <message>
        <source>Protected note</source>
        <translation>Защищённая заметка</translation>
    </message>
    <message>
        <source>The protected text of this note is damaged and cannot be opened.</source>
        <translation>Защищённый текст этой заметки повреждён, открыть его нельзя.</translation>
    </message>
    <message>
        <source>Wrong password</source>
        <translation>Неверный пароль</translation>
    </message>
    <message>
        <source>No suggestions</source>
        <translation>Нет вариантов</translation>
    </message>
    <message>
        <source>Add to dictionary</source>
        <translation>Добавить в словарь</translation>
    </message>
    <message>
        <source>Spelling</source>
        <translation>Орфография</translation>
    </message>
    <message>
        <source>Ignore</source>
        <translation>Пропустить</translation>
    </message>
</context>
<context>
    <name>Launcher</name>
    <message>
        <source>kestrelbook-start: cannot enter %1</source>
        <translation>kestrelbook-start: не удаётся перейти в %1</translation>
    </message>
    <message>
        <source>kestrelbook-start: cannot start %1: %2</source>
        <translation>kestrelbook-start: не удаётся запустить %1: %2</translation>
    </message>
    <message>
        <source>kestrelbook-start: cannot start %1</source>
        <translation>kestrelbook-start: не удаётся запустить %1</translation>
    </message>
    <message>
        <source>usage: kestrelbook-start [workspace folder]
Without a folder it uses $KBK_WORKSPACE, or else %1.</source>
        <translation>использование: kestrelbook-start [рабочая папка]
Без папки используется $KBK_WORKSPACE, а если её нет — %1.</translation>
    </message>
    <message>
        <source>kestrelbook-start: this system names no data folder; name a workspace folder as the argument</source>
        <translation>kestrelbook-start: в этой системе нет папки для данных; укажите рабочую папку аргументом</translation>
    </message>
    <message>
        <source>kestrelbook-start: %1</source>
        <translation>kestrelbook-start: %1</translation>
    </message>
    <message>
        <source>Made a welcome workspace in %1</source>
        <translation>Создана приветственная рабочая папка в %1</translation>
    </message>
    <message>
        <source>Workspace: %1</source>
        <translation>Рабочая папка: %1</translation>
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
        <translation>Открыть документ дерева</translation>
    </message>
    <message>
        <source>json Files (*.json)</source>
        <translation>Файлы JSON (*.json)</translation>
    </message>
    <message>
        <source>Kestrelbook</source>
        <translation>Kestrelbook</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Файл</translation>
    </message>
    <message>
        <source>&amp;Tree</source>
        <translation>&amp;Дерево</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Правка</translation>
    </message>
    <message>
        <source>Отменить редактирование Ctrl+Z</source>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>Восстановить редактирование Ctrl+Y</source>
        <translation>Повторить</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Добавить заметку</source>
        <translation>Добавить заметку</translation>
    </message>
    <message>
        <source>Добавить подзаметку</source>
        <translation>Добавить подзаметку</translation>
    </message>
    <message>
        <source>Добавить задачу</source>
        <translation>Добавить задачу</translation>
    </message>
    <message>
        <source>Добавить подзадачу</source>
        <translation>Добавить подзадачу</translation>
    </message>
    <message>
        <source>Переместить влево</source>
        <translation>Переместить влево</translation>
    </message>
    <message>
        <source>Переместить вправо</source>
        <translation>Переместить вправо</translation>
    </message>
    <message>
        <source>Переместить вверх</source>
        <translation>Переместить вверх</translation>
    </message>
    <message>
        <source>Переместить вниз</source>
        <translation>Переместить вниз</translation>
    </message>
    <message>
        <source>Синхронизация </source>
        <translation>Синхронизация</translation>
    </message>
    <message>
        <source>Скопировать ссылку на заметку</source>
        <translation>Скопировать ссылку на заметку</translation>
    </message>
    <message>
        <source>Вставить ссылку на заметку</source>
        <translation>Вставить ссылку на заметку</translation>
    </message>
    <message>
        <source>Переместить заметку</source>
        <translation>Переместить заметку</translation>
    </message>
    <message>
        <source>Удалить заметку</source>
        <translation>Удалить заметку</translation>
    </message>
    <message>
        <source>Отмена последних изменений</source>
        <translation>Отмена последних изменений</translation>
    </message>
    <message>
        <source>Очистить поиск</source>
        <translation>Очистить поиск</translation>
    </message>
    <message>
        <source>Show planned time</source>
        <translation>Показывать плановое время</translation>
    </message>
    <message>
        <source>Show elapsed time</source>
        <translation>Показывать затраченное время</translation>
    </message>
    <message>
        <source>Math enable</source>
        <translation>Подсчёт сумм</translation>
    </message>
    <message>
        <source>Sort by title (A-Z)</source>
        <translation>Сортировать по заголовку (А-Я)</translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>&amp;Переместить строку ввверх</source>
        <translation>&amp;Переместить строку вверх</translation>
    </message>
    <message>
        <source>&amp;Переместить строку вниз</source>
        <translation>&amp;Переместить строку вниз</translation>
    </message>
    <message>
        <source>&amp;Дата и время</source>
        <translation>&amp;Дата и время</translation>
    </message>
    <message>
        <source>&amp;Начало периода</source>
        <translation>&amp;Начало периода</translation>
    </message>
    <message>
        <source>&amp;Конец периода</source>
        <translation>&amp;Конец периода</translation>
    </message>
    <message>
        <source>No tree document is open: %1</source>
        <translation>Документ дерева не открыт: %1</translation>
    </message>
    <message>
        <source>About Kestrelbook</source>
        <translation>О программе Kestrelbook</translation>
    </message>
    <message>
        <source>&lt;h3&gt;Kestrelbook %1&lt;/h3&gt;&lt;p&gt;A personal tree of notes and tasks, kept in one XML file.&lt;/p&gt;&lt;p&gt;Built with Qt %2, running on Qt %3.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Kestrelbook %1&lt;/h3&gt;&lt;p&gt;Личное дерево заметок и задач в одном XML-файле.&lt;/p&gt;&lt;p&gt;Собрано с Qt %2, работает на Qt %3.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>sort by title</source>
        <translation>сортировка по заголовку</translation>
    </message>
    <message>
        <source>insert task</source>
        <translation>добавление задачи</translation>
    </message>
    <message>
        <source>insert note</source>
        <translation>добавление заметки</translation>
    </message>
    <message>
        <source>insert subtask</source>
        <translation>добавление подзадачи</translation>
    </message>
    <message>
        <source>insert subnote</source>
        <translation>добавление подзаметки</translation>
    </message>
    <message>
        <source>move up %1</source>
        <translation>перемещение вверх %1</translation>
    </message>
    <message>
        <source>move down %1</source>
        <translation>перемещение вниз %1</translation>
    </message>
    <message>
        <source>move left %1</source>
        <translation>перемещение влево %1</translation>
    </message>
    <message>
        <source>paste link to %1</source>
        <translation>вставка ссылки на %1</translation>
    </message>
    <message>
        <source>move %1</source>
        <translation>перемещение %1</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Выход</translation>
    </message>
    <message>
        <source>Saved at %1</source>
        <translation>Сохранено в %1</translation>
    </message>
    <message>
        <source>&amp;New note</source>
        <translation>&amp;Новая заметка</translation>
    </message>
    <message>
        <source>&amp;Rename</source>
        <translation>Пере&amp;именовать</translation>
    </message>
    <message>
        <source>&amp;Find</source>
        <translation>На&amp;йти</translation>
    </message>
    <message>
        <source>Clear the search</source>
        <translation>Очистить поиск</translation>
    </message>
    <message>
        <source>No notes match</source>
        <translation>Заметок не найдено</translation>
    </message>
    <message>
        <source>1 note matches</source>
        <translation>Найдена 1 заметка</translation>
    </message>
    <message>
        <source>%1 notes match</source>
        <translation>Найдено заметок: %1</translation>
    </message>
    <message>
        <source>Synchronised</source>
        <translation>Синхронизировано</translation>
    </message>
    <message>
        <source>Synchronisation failed: %1</source>
        <translation>Синхронизация не удалась: %1</translation>
    </message>
    <message>
        <source>&amp;Import…</source>
        <translation>&amp;Импорт…</translation>
    </message>
    <message>
        <source>&amp;Export…</source>
        <translation>&amp;Экспорт…</translation>
    </message>
    <message>
        <source>Export the &amp;branch…</source>
        <translation>Экспорт &amp;ветки…</translation>
    </message>
    <message>
        <source>Insert the &amp;picture from the clipboard</source>
        <translation>Вставить &amp;изображение из буфера обмена</translation>
    </message>
    <message>
        <source>&amp;Move here</source>
        <translation>&amp;Переместить сюда</translation>
    </message>
    <message>
        <source>C&amp;lone here</source>
        <translation>&amp;Клонировать сюда</translation>
    </message>
    <message>
        <source>Cu&amp;t note</source>
        <translation>Вы&amp;резать заметку</translation>
    </message>
    <message>
        <source>&amp;Copy note</source>
        <translation>&amp;Копировать заметку</translation>
    </message>
    <message>
        <source>&amp;Paste note</source>
        <translation>Вст&amp;авить заметку</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <translation>Отменить: %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <translation>Повторить: %1</translation>
    </message>
    <message>
        <source>Note &amp;history…</source>
        <translation>&amp;История заметки…</translation>
    </message>
    <message>
        <source>Note history</source>
        <translation>История заметки</translation>
    </message>
    <message>
        <source>No earlier version of this note has been saved yet.</source>
        <translation>Более ранних версий этой заметки пока не сохранено.</translation>
    </message>
    <message>
        <source>Search in the current branch</source>
        <translation>Искать в текущей ветви</translation>
    </message>
    <message>
        <source>&lt;p&gt;Finds the notes that hold every word, in any order, in the title or the text.&lt;/p&gt;&lt;p&gt;&lt;b&gt;&quot;a phrase&quot;&lt;/b&gt; must stand as written; &lt;b&gt;-word&lt;/b&gt; or &lt;b&gt;-&quot;a phrase&quot;&lt;/b&gt; must not stand in the note; &lt;b&gt;#word&lt;/b&gt; is looked for in titles alone. Capitals and small letters match each other.&lt;/p&gt;&lt;p&gt;Enter and F3 go to the next match, Shift+Enter and Shift+F3 to the previous one; Escape clears the search.&lt;/p&gt;</source>
        <translation>&lt;p&gt;Находит заметки, в заголовке или тексте которых есть все слова, в любом порядке.&lt;/p&gt;&lt;p&gt;&lt;b&gt;&quot;фраза&quot;&lt;/b&gt; должна стоять так, как написана; &lt;b&gt;-слово&lt;/b&gt; или &lt;b&gt;-&quot;фраза&quot;&lt;/b&gt; не должны встречаться в заметке; &lt;b&gt;#слово&lt;/b&gt; ищется только в заголовках. Заглавные и строчные буквы не различаются.&lt;/p&gt;&lt;p&gt;Enter и F3 переходят к следующему совпадению, Shift+Enter и Shift+F3 — к предыдущему; Escape очищает поиск.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>Find &amp;next</source>
        <translation>Найти &amp;следующее</translation>
    </message>
    <message>
        <source>Find p&amp;revious</source>
        <translation>Найти &amp;предыдущее</translation>
    </message>
    <message>
        <source>Find in the n&amp;ote</source>
        <translation>Найти в &amp;заметке</translation>
    </message>
    <message>
        <source>Re&amp;place in the note</source>
        <translation>За&amp;менить в заметке</translation>
    </message>
    <message>
        <source>Choose the note whose branch to search</source>
        <translation>Выберите заметку, в ветви которой искать</translation>
    </message>
    <message>
        <source>No notes match in the branch “%1”</source>
        <translation>В ветви «%1» заметок не найдено</translation>
    </message>
    <message>
        <source>1 note matches in the branch “%1”</source>
        <translation>В ветви «%1» найдена 1 заметка</translation>
    </message>
    <message>
        <source>%1 notes match in the branch “%2”</source>
        <translation>Найдено заметок: %1 в ветви «%2»</translation>
    </message>
    <message>
        <source>Next match of the search</source>
        <translation>Следующее совпадение поиска</translation>
    </message>
    <message>
        <source>Previous match of the search</source>
        <translation>Предыдущее совпадение поиска</translation>
    </message>
</context>
<context>
    <name>NoteHistoryDialog</name>
    <message>
        <source>restore an earlier text of “%1”</source>
        <translation>вернуть прежний текст «%1»</translation>
    </message>
    <message>
        <source>Note history</source>
        <translation>История заметки</translation>
    </message>
    <message numerus="yes">
        <source>%1  %2  (%n characters)</source>
        <translation>
            <numerusform>%1  %2  (%n символ)</numerusform>
            <numerusform>%1  %2  (%n символа)</numerusform>
            <numerusform>%1  %2  (%n символов)</numerusform>
        </translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Вернуть</translation>
    </message>
</context>
<context>
    <name>PasswordDialog</name>
    <message>
        <source>Enter password/confirm</source>
        <translation>Введите пароль и подтвердите его</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>SaveQueue</name>
    <message>
        <source>Make room on the disk or make the folder writable, then save again.</source>
        <translation>Освободите место на диске или разрешите запись в папку, затем сохраните снова.</translation>
    </message>
    <message>
        <source>the whole tree, with your changes, is in the backup file %1</source>
        <translation>всё дерево с вашими изменениями находится в резервной копии %1</translation>
    </message>
    <message>
        <source>the changes since the last save are only in the program</source>
        <translation>изменения после последнего сохранения есть только в программе</translation>
    </message>
    <message>
        <source>The database file %1 was replaced, but the new file could not be confirmed on disk; </source>
        <translation>Файл базы данных %1 заменён, но записанный файл не удалось проверить на диске; </translation>
    </message>
    <message>
        <source>The database file %1 was left as it was; </source>
        <translation>Файл базы данных %1 остался прежним; </translation>
    </message>
    <message>
        <source>Save failed</source>
        <translation>Сохранение не удалось</translation>
    </message>
    <message>
        <source>Backup kept</source>
        <translation>Резервная копия сохранена</translation>
    </message>
    <message>
        <source>The backup file %1 held changes that the database file %2 never got. It was kept as %3.</source>
        <translation>В резервной копии %1 были изменения, которых нет в файле базы данных %2. Она сохранена как %3.</translation>
    </message>
    <message>
        <source>Could not write the backup file %1:
%2</source>
        <translation>Не удалось записать резервную копию %1:
%2</translation>
    </message>
    <message>
        <source>The tree is nested too deeply to be read again %1, so it was not put in place of the database file.</source>
        <translation>Дерево вложено слишком глубоко, чтобы его можно было прочитать снова %1, поэтому оно не записано вместо файла базы данных.</translation>
    </message>
    <message>
        <source>Move the most deeply nested items up (to the left) until no branch is more than about 90 levels deep, then save again.</source>
        <translation>Переместите самые глубоко вложенные элементы выше (влево), чтобы ни одна ветвь не была глубже примерно 90 уровней, затем сохраните снова.</translation>
    </message>
    <message>
        <source>The backup file %1 does not read back as a tree %2, so it was not put in place of the database file.</source>
        <translation>Резервная копия %1 не читается как дерево %2, поэтому она не записана вместо файла базы данных.</translation>
    </message>
    <message>
        <source>Save again.</source>
        <translation>Сохраните снова.</translation>
    </message>
    <message>
        <source>Could not replace the database file %1:
%2</source>
        <translation>Не удалось заменить файл базы данных %1:
%2</translation>
    </message>
    <message>
        <source>Изменилась дата %1
c  %2
на %3
Содержимое - неизменно
Резервная копия сохранена в temp.xml</source>
        <translation>Изменилась дата %1
с %2
на %3
Содержимое не изменилось
Резервная копия сохранена в temp.xml</translation>
    </message>
    <message>
        <source>Файл %1
от %2
 был изменен другой программой!
в %3
Резервная копия сохранена в temp.xml 

Принять изменения?</source>
        <translation>Файл %1
от %2
был изменён другой программой
в %3
Резервная копия сохранена в temp.xml

Принять изменения?</translation>
    </message>
    <message>
        <source>No keeps this window&apos;s version; the other program&apos;s is then kept beside %1 under a dated name.</source>
        <translation>«Нет» оставляет версию этого окна; версия другой программы тогда сохраняется рядом с %1 под именем с датой.</translation>
    </message>
    <message>
        <source>The other program&apos;s version could not be kept as a copy, so it was not saved over:
%1</source>
        <translation>Версию другой программы не удалось сохранить как копию, поэтому она не перезаписана:
%1</translation>
    </message>
    <message>
        <source>Saving %1 before the program ends…</source>
        <translation>Сохранение %1 перед завершением программы…</translation>
    </message>
    <message>
        <source>Note history</source>
        <translation>История заметки</translation>
    </message>
    <message>
        <source>The note history %1 was damaged. It was kept as %2, and a new one was begun; the save itself went through.</source>
        <translation>История заметок %1 была повреждена. Она сохранена как %2, начата новая; само сохранение прошло.</translation>
    </message>
    <message>
        <source>The tree was saved, but its notes&apos; earlier versions could not be kept in %1:
%2

Saving goes on; this is not told again until the history can be written.</source>
        <translation>Дерево сохранено, но прежние версии его заметок не удалось записать в %1:
%2

Сохранение продолжается; это сообщение не повторится, пока историю снова не удастся записать.</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>%1 not found. It will be created automaticly</source>
        <translation>%1 не найден. Он будет создан автоматически</translation>
    </message>
    <message>
        <source>Error. cannot open </source>
        <translation>Ошибка: не удаётся открыть</translation>
    </message>
    <message>
        <source>%1 %2; the tree document must be a file.</source>
        <translation>%1: %2; документ дерева должен быть файлом.</translation>
    </message>
    <message>
        <source>Error  </source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Error in %1 at position %2
%3</source>
        <translation>Ошибка в %1 в позиции %2
%3</translation>
    </message>
    <message>
        <source>Error ! </source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>%1 Not found.
 Check &apos;database&apos; in %2</source>
        <translation>%1 не найден.
Проверьте &apos;database&apos; в %2</translation>
    </message>
    <message>
        <source>%1 %2; the database must be a file.
 Check &apos;database&apos; in %3</source>
        <translation>%1: %2; база данных должна быть файлом.
Проверьте &apos;database&apos; в %3</translation>
    </message>
    <message>
        <source>%1 Not found.
 Check &apos;sync_script&apos; in %2</source>
        <translation>%1 не найден.
Проверьте &apos;sync_script&apos; в %2</translation>
    </message>
    <message>
        <source>%1 %2; the script must be a file.
 Check &apos;sync_script&apos; in %3</source>
        <translation>%1: %2; сценарий должен быть файлом.
Проверьте &apos;sync_script&apos; в %3</translation>
    </message>
    <message>
        <source>%1 Not found.
 Check &apos;img_dir&apos; in %2</source>
        <translation>%1 не найден.
Проверьте &apos;img_dir&apos; в %2</translation>
    </message>
    <message>
        <source>%1 could not be read: %2</source>
        <translation>не удалось прочитать %1: %2</translation>
    </message>
    <message>
        <source>%1 Failed to save settings.json
Could not write %2:
%3</source>
        <translation>%1: не удалось сохранить документ дерева
Не удалось записать %2:
%3</translation>
    </message>
</context>
<context>
    <name>Spelling</name>
    <message>
        <source>Spelling is off: no dictionary is installed.</source>
        <translation>Проверка орфографии выключена: не установлен ни один словарь.</translation>
    </message>
    <message>
        <source>Spelling is turned off.</source>
        <translation>Проверка орфографии выключена.</translation>
    </message>
    <message>
        <source>The dictionaries are loading…</source>
        <translation>Словари загружаются…</translation>
    </message>
    <message>
        <source>Spelling is off: the dictionaries %1 could not be loaded.</source>
        <translation>Проверка орфографии выключена: не удалось загрузить словари %1.</translation>
    </message>
    <message>
        <source>Spelling is off: no dictionary is chosen.</source>
        <translation>Проверка орфографии выключена: не выбран ни один словарь.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; counts as right until the program ends, but your word list %2 could not be read, so it was left as it is.</source>
        <translation>«%1» считается верным до выхода из программы, но ваш список слов %2 не удалось прочитать, поэтому он оставлен как есть.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; counts as right until the program ends, but could not be kept in your word list %2.</source>
        <translation>«%1» считается верным до выхода из программы, но сохранить его в вашем списке слов %2 не удалось.</translation>
    </message>
</context>
<context>
    <name>SpellingMenu</name>
    <message>
        <source>&amp;Spelling</source>
        <translation>&amp;Орфография</translation>
    </message>
    <message>
        <source>&amp;Check spelling</source>
        <translation>&amp;Проверять орфографию</translation>
    </message>
</context>
<context>
    <name>SyncRun</name>
    <message>
        <source>Sync error ! </source>
        <translation>Ошибка синхронизации</translation>
    </message>
    <message>
        <source> Cannot run %1
</source>
        <translation>Не удаётся запустить %1
</translation>
    </message>
    <message>
        <source> Cannot run %1 %2
</source>
        <translation>Не удаётся запустить %1: это %2
</translation>
    </message>
    <message>
        <source> Cannot run %1: its argument, the list of %2 changed items, is longer than this system passes to a program.
The list was kept (&quot;changed_id&quot; in %3).
</source>
        <translation>Не удаётся запустить %1: его аргумент, список из %2 изменённых элементов, длиннее, чем система может передать программе.
Список сохранён (&quot;changed_id&quot; в %3).
</translation>
    </message>
    <message>
        <source>Starting</source>
        <translation>Запуск</translation>
    </message>
    <message>
        <source>%1 [syncing %2]</source>
        <translation>%1 [синхронизация %2]</translation>
    </message>
    <message>
        <source>%1 [synced]</source>
        <translation>%1 [синхронизировано]</translation>
    </message>
    <message>
        <source>%1 [sync error]</source>
        <translation>%1 [ошибка синхронизации]</translation>
    </message>
    <message>
        <source>Error ! </source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source> Cannot write kbk.log
</source>
        <translation>Не удаётся записать kbk.log
</translation>
    </message>
    <message>
        <source> Ошибка синхронизация. Код ошибки:%1
%2
 смотри sync.log
</source>
        <translation>Ошибка синхронизации. Код ошибки: %1
%2
смотри kbk.log
</translation>
    </message>
    <message>
        <source>the tree could not be saved, so the script did not run</source>
        <translation>дерево не удалось сохранить, поэтому скрипт не запускался</translation>
    </message>
    <message>
        <source>cannot run %1</source>
        <translation>не удаётся запустить %1</translation>
    </message>
    <message>
        <source>the list of changed items is too long to hand to %1</source>
        <translation>список изменённых элементов слишком длинный, чтобы передать его %1</translation>
    </message>
    <message>
        <source>cannot write the log %1</source>
        <translation>не удаётся записать журнал %1</translation>
    </message>
    <message>
        <source>the script ended with code %1; its output is in %2</source>
        <translation>скрипт завершился с кодом %1; его вывод — в %2</translation>
    </message>
    <message>
        <source>... and %1 more (listed in kbk.log)</source>
        <translation>... и ещё %1 (все перечислены в kbk.log)</translation>
    </message>
    <message>
        <source>Synchronisation</source>
        <translation>Синхронизация</translation>
    </message>
    <message>
        <source>Notes were changed differently on both computers. Each keeps this computer&apos;s version in its place; the other computer&apos;s stands right after it as a conflict copy. Conflict copies made: %1

%2

Keep what you want of each pair and remove the other note. Search for the copies now?</source>
        <translation>Одни и те же заметки изменены на обоих компьютерах по-разному. У каждой на своём месте осталась версия этого компьютера; версия другого компьютера стоит сразу после неё как конфликтная копия. Сделано конфликтных копий: %1

%2

Оставьте из каждой пары то, что нужно, и удалите другую заметку. Найти копии сейчас?</translation>
    </message>
</context>
<context>
    <name>SyncScript</name>
    <message>
        <source>[... the first %1 characters are left out; the whole output is in kbk.log]
</source>
        <translation>[... первые символы (%1) пропущены; весь вывод — в kbk.log]
</translation>
    </message>
</context>
<context>
    <name>TaskModel</name>
    <message>
        <source>tick “%1”</source>
        <translation>отметка «%1»</translation>
    </message>
    <message>
        <source>count “%1”</source>
        <translation>учёт «%1»</translation>
    </message>
    <message>
        <source>cost of “%1”</source>
        <translation>стоимость «%1»</translation>
    </message>
    <message>
        <source>planned value of “%1”</source>
        <translation>плановое значение «%1»</translation>
    </message>
    <message>
        <source>Planned</source>
        <translation>План</translation>
    </message>
    <message>
        <source>Elapsed</source>
        <translation>Затрачено</translation>
    </message>
    <message>
        <source>Cannot move</source>
        <translation>Перемещение невозможно</translation>
    </message>
    <message>
        <source>This place of &quot;%1&quot; is a linked copy. The database keeps only what stands below the first place of a note, so &quot;%2&quot; would be lost at the next start.
Move it below the first place of &quot;%1&quot; instead.</source>
        <translation>Это место «%1» — связанная копия. База данных хранит только то, что стоит под первым местом заметки, поэтому «%2» пропала бы при следующем запуске.
Переместите её под первое место «%1».</translation>
    </message>
    <message>
        <source>Error in XML</source>
        <translation>Ошибка в XML</translation>
    </message>
    <message>
        <source>duplicate ID:%1</source>
        <translation>повторяющийся ID: %1</translation>
    </message>
    <message>
        <source>%1 more duplicate IDs in %2 (listed in the debug output). Every note was read; a link to such an ID shows the last note that has it.</source>
        <translation>Ещё повторяющихся ID в %2: %1 (перечислены в отладочном выводе). Все заметки прочитаны; ссылка на такой ID показывает последнюю заметку с ним.</translation>
    </message>
    <message>
        <source>Error tinyxml2::XMLError=%1
 Check merge conflict by looking  &apos;&lt;&lt;&lt;&lt;&lt;&lt;&lt; HEAD&apos; in xml</source>
        <translation>Ошибка tinyxml2::XMLError=%1
Проверьте, нет ли конфликта слияния: поищите &apos;&lt;&lt;&lt;&lt;&lt;&lt;&lt; HEAD&apos; в XML</translation>
    </message>
    <message>
        <source>%1 %2; the database must be a file.</source>
        <translation>%1: %2; база данных должна быть файлом.</translation>
    </message>
    <message>
        <source>The links in %1 multiply beyond what can be shown: the tree would hold more than %2 items or go more than %3 levels deep. Nothing was loaded, and the file was left as it is.</source>
        <translation>Ссылки в %1 размножаются сверх того, что можно показать: в дереве было бы больше %2 элементов или больше %3 уровней вложенности. Ничего не загружено, файл остался как был.</translation>
    </message>
    <message>
        <source>could not be opened: %1</source>
        <translation>не удалось открыть: %1</translation>
    </message>
    <message>
        <source>could not be read: %1</source>
        <translation>не удалось прочитать: %1</translation>
    </message>
    <message>
        <source>A task&apos;s planned value, in minutes, and in brackets the sum of its branch (hours:minutes from 60 on). Its check box counts the value in the sums: a task that is not ticked there, or is done, adds nothing and ends the sum of its branch.</source>
        <translation>Плановое значение задачи в минутах, а в скобках — сумма по её ветви (от 60 — часы:минуты). Флажок засчитывает значение в суммы: задача без этого флажка или выполненная ничего не добавляет и завершает сумму своей ветви.</translation>
    </message>
    <message>
        <source>Line %1 of %2 starts with a merge conflict marker: a merge by lines left both sides in the file, and nothing was loaded.
Mend the conflict by looking for &apos;&lt;&lt;&lt;&lt;&lt;&lt;&lt; HEAD&apos; in the XML, then reload.</source>
        <translation>Строка %1 файла %2 начинается с метки конфликта слияния: слияние по строкам оставило в файле обе версии, и ничего не загружено.
Устраните конфликт, поискав &apos;&lt;&lt;&lt;&lt;&lt;&lt;&lt; HEAD&apos; в XML, затем перезагрузите.</translation>
    </message>
    <message>
        <source>Error tinyxml2::XMLError=%1
 Check merge conflict by looking  &apos;&lt;&lt;&lt;&lt;&lt;&lt;&lt; HEAD&apos; in xml
%2 %3</source>
        <translation>Ошибка tinyxml2::XMLError=%1
Проверьте, нет ли конфликта слияния: поищите &apos;&lt;&lt;&lt;&lt;&lt;&lt;&lt; HEAD&apos; в XML
%2 %3</translation>
    </message>
    <message>
        <source>clone %1</source>
        <translation>клонирование %1</translation>
    </message>
    <message>
        <source>move %1</source>
        <translation>перемещение %1</translation>
    </message>
</context>
<context>
    <name>TreeHistory</name>
    <message>
        <source>Info1</source>
        <translation>Информация</translation>
    </message>
    <message>
        <source>The note is removed from every place where its parent stands, so that all of them stay alike.</source>
        <translation>Заметка удаляется из всех мест, где стоит её родитель, чтобы все они оставались одинаковыми.</translation>
    </message>
    <message>
        <source>remove “%1”</source>
        <translation>удаление «%1»</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Ссылка</translation>
    </message>
    <message>
        <source>The link was not made: the tree would then hold more than %1 items or go more than %2 levels deep, beyond what can be shown and saved.</source>
        <translation>Ссылка не создана: в дереве стало бы больше %1 элементов или больше %2 уровней вложенности, а это больше, чем можно показать и сохранить.</translation>
    </message>
    <message>
        <source>move right “%1”</source>
        <translation>перемещение вправо «%1»</translation>
    </message>
</context>
<context>
    <name>TreeImport</name>
    <message>
        <source>Importing %1…</source>
        <translation>Импорт %1…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Импорт</translation>
    </message>
    <message>
        <source>Notes of other programs (*.ctd *.ctb *.ctz *.ctx *.trln *.opml *.md *.markdown *.txt)</source>
        <translation>Заметки других программ (*.ctd *.ctb *.ctz *.ctx *.trln *.opml *.md *.markdown *.txt)</translation>
    </message>
    <message>
        <source>A folder of Markdown files: any file in it (*.md *.markdown *.txt)</source>
        <translation>Папка файлов Markdown: любой файл в ней (*.md *.markdown *.txt)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Все файлы (*)</translation>
    </message>
    <message>
        <source>%1 is in no format that can be imported.</source>
        <translation>%1 не в том формате, который можно импортировать.</translation>
    </message>
    <message>
        <source>%1 could not be imported:
%2</source>
        <translation>Не удалось импортировать %1:
%2</translation>
    </message>
    <message>
        <source>The image folder %1 cannot be made.</source>
        <translation>Не удаётся создать папку изображений %1.</translation>
    </message>
    <message>
        <source>Imported from %1</source>
        <translation>Импорт из %1</translation>
    </message>
    <message>
        <source>import “%1”</source>
        <translation>импорт «%1»</translation>
    </message>
</context>
<context>
    <name>UndoHistory</name>
    <message>
        <source>typing in %1</source>
        <translation>ввод текста в %1</translation>
    </message>
</context>
<context>
    <name>Workspace</name>
    <message>
        <source>cannot read %1: %2</source>
        <translation>не удаётся прочитать %1: %2</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>не удаётся записать %1: %2</translation>
    </message>
    <message>
        <source>cannot make the folder %1</source>
        <translation>не удаётся создать папку %1</translation>
    </message>
    <message>
        <source>%1 is a file, not a folder</source>
        <translation>%1 — файл, а не папка</translation>
    </message>
    <message>
        <source>%1 holds files but no kbk.ini, so it is no workspace; name an empty or new folder instead</source>
        <translation>в %1 есть файлы, но нет kbk.ini, поэтому это не рабочая папка; укажите пустую или новую папку</translation>
    </message>
    <message>
        <source>the welcome workspace %1 is missing</source>
        <translation>приветственной рабочей папки %1 нет</translation>
    </message>
    <message>
        <source>cannot make a folder in %1: %2</source>
        <translation>не удаётся создать папку в %1: %2</translation>
    </message>
    <message>
        <source>cannot replace the empty folder %1</source>
        <translation>не удаётся заменить пустую папку %1</translation>
    </message>
    <message>
        <source>cannot move the new workspace to %1</source>
        <translation>не удаётся перенести новую рабочую папку в %1</translation>
    </message>
</context>
<context>
    <name>convert</name>
    <message>
        <source>%1 is an encrypted CherryTree file. Open it in CherryTree and save it unencrypted (as .ctd or .ctb) first.</source>
        <translation>%1 — зашифрованный файл CherryTree. Сначала откройте его в CherryTree и сохраните без шифрования (как .ctd или .ctb).</translation>
    </message>
    <message>
        <source>The tree is more than %1 levels deep (line %2).</source>
        <translation>Дерево глубже %1 уровней (строка %2).</translation>
    </message>
    <message>
        <source>%1 is not a CherryTree document: its root element is not &quot;cherrytree&quot;.</source>
        <translation>%1 — не документ CherryTree: его корневой элемент не «cherrytree».</translation>
    </message>
    <message>
        <source>The import was cancelled.</source>
        <translation>Импорт отменён.</translation>
    </message>
    <message>
        <source>The tree is more than %1 levels deep (node %2).</source>
        <translation>Дерево глубже %1 уровней (узел %2).</translation>
    </message>
    <message>
        <source>%1 %2.</source>
        <translation>%1 %2.</translation>
    </message>
    <message>
        <source>%1 does not exist.</source>
        <translation>%1 не существует.</translation>
    </message>
    <message>
        <source>%1 is not a CherryTree database: %2.</source>
        <translation>%1 — не база данных CherryTree: %2.</translation>
    </message>
    <message>
        <source>%1 holds more than %2 notes.</source>
        <translation>%1 содержит больше %2 заметок.</translation>
    </message>
    <message>
        <source>%1 coloured passages kept without their colour</source>
        <translation>цветных фрагментов, сохранённых без цвета: %1</translation>
    </message>
    <message>
        <source>%1 underlined passages kept without the line</source>
        <translation>подчёркнутых фрагментов, сохранённых без подчёркивания: %1</translation>
    </message>
    <message>
        <source>%1 aligned passages kept at the left</source>
        <translation>выровненных фрагментов, оставленных по левому краю: %1</translation>
    </message>
    <message>
        <source>%1 anchors left out</source>
        <translation>пропущенных якорей: %1</translation>
    </message>
    <message>
        <source>%1 attached files left out</source>
        <translation>пропущенных вложенных файлов: %1</translation>
    </message>
    <message>
        <source>%1 notes&apos; tags left out</source>
        <translation>заметок, чьи метки пропущены: %1</translation>
    </message>
    <message>
        <source>%1 other files left in the folder</source>
        <translation>других файлов, оставленных в папке: %1</translation>
    </message>
    <message>
        <source>%1 pictures that could not be found or read</source>
        <translation>изображений, которые не удалось найти или прочитать: %1</translation>
    </message>
    <message>
        <source>%1 places that would hold a note below itself</source>
        <translation>мест, где заметка оказалась бы внутри самой себя: %1</translation>
    </message>
    <message>
        <source>%1 is larger than %2 MiB.</source>
        <translation>%1 больше %2 МиБ.</translation>
    </message>
    <message>
        <source>%1 is not well-formed XML: %2 (line %3).</source>
        <translation>%1 — не правильно построенный XML: %2 (строка %3).</translation>
    </message>
    <message>
        <source>Cannot make the picture folder %1.</source>
        <translation>Не удаётся создать папку изображений %1.</translation>
    </message>
    <message>
        <source>Cannot write the picture %1: %2</source>
        <translation>Не удаётся записать изображение %1: %2</translation>
    </message>
    <message>
        <source>%1 exists already; --force replaces it.</source>
        <translation>%1 уже существует; --force заменяет его.</translation>
    </message>
    <message>
        <source>kestrelbook-convert: cannot tell the format of %1; name it with --from.
</source>
        <translation>kestrelbook-convert: не удаётся определить формат %1; укажите его через --from.
</translation>
    </message>
    <message>
        <source>kestrelbook-convert: cannot read %1 as %2: %3
Nothing was written.
</source>
        <translation>kestrelbook-convert: не удаётся прочитать %1 как %2: %3
Ничего не записано.
</translation>
    </message>
    <message>
        <source>kestrelbook-convert: cannot write %1: %2
Nothing was written.
</source>
        <translation>kestrelbook-convert: не удаётся записать %1: %2
Ничего не записано.
</translation>
    </message>
    <message>
        <source>kestrelbook-convert: %1 → %2: %3 notes, %4 clones, %5 pictures.
</source>
        <translation>kestrelbook-convert: %1 → %2: заметок %3, клонов %4, изображений %5.
</translation>
    </message>
    <message>
        <source>Not carried over: %1.
</source>
        <translation>Не перенесено: %1.
</translation>
    </message>
    <message>
        <source>Left in the folder: %1
</source>
        <translation>Оставлено в папке: %1
</translation>
    </message>
    <message>
        <source>usage: kestrelbook-convert [--from FORMAT] [--force] INPUT OUTPUT.xml
Turns a tree of notes from another program into a new database file with its picture folder &quot;img&quot; beside it.
Formats: %1. The format follows from INPUT&apos;s extension or a folder unless --from names it; --force replaces an existing OUTPUT.
Exit codes: 0 done, 1 INPUT cannot be read, 2 wrong arguments, 3 OUTPUT could not be written.
</source>
        <translation>использование: kestrelbook-convert [--from ФОРМАТ] [--force] ВХОД ВЫХОД.xml
Превращает дерево заметок другой программы в новый файл базы данных с папкой изображений «img» рядом.
Форматы: %1. Формат определяется по расширению ВХОДА или по папке, если --from не называет его; --force заменяет существующий ВЫХОД.
Коды выхода: 0 готово, 1 ВХОД не читается, 2 неверные аргументы, 3 ВЫХОД не удалось записать.
</translation>
    </message>
    <message>
        <source>The folder %1 is more than %2 levels deep.</source>
        <translation>Папка %1 глубже %2 уровней.</translation>
    </message>
    <message>
        <source>The folder %1 links back to a folder that holds it.</source>
        <translation>Папка %1 ссылается обратно на папку, которая её содержит.</translation>
    </message>
    <message>
        <source>The folder holds more than %1 notes.</source>
        <translation>Папка содержит больше %1 заметок.</translation>
    </message>
    <message>
        <source>The picture %1 in %2 (line %3) lies outside the folder.</source>
        <translation>Изображение %1 в %2 (строка %3) лежит вне папки.</translation>
    </message>
    <message>
        <source>%1 is not a folder.</source>
        <translation>%1 — не папка.</translation>
    </message>
    <message>
        <source>%1 is not an OPML document: its root element is not &quot;opml&quot; with a &quot;body&quot;.</source>
        <translation>%1 — не документ OPML: его корневой элемент не «opml» с «body».</translation>
    </message>
    <message>
        <source>The node %1 is named as a child but not defined.</source>
        <translation>Узел %1 указан как дочерний, но не определён.</translation>
    </message>
    <message>
        <source>%1 is not well-formed JSON: %2 (line %3).</source>
        <translation>%1 — не правильно построенный JSON: %2 (строка %3).</translation>
    </message>
    <message>
        <source>%1 is not a TreeLine file: it has no &quot;nodes&quot; and &quot;topnodes&quot;.</source>
        <translation>%1 — не файл TreeLine: в нём нет «nodes» и «topnodes».</translation>
    </message>
    <message>
        <source>kestrelbook-convert: no format is named %1.
</source>
        <translation>kestrelbook-convert: нет формата с именем %1.
</translation>
    </message>
    <message>
        <source>kestrelbook-convert: no format is named %1; --to takes %2.
</source>
        <translation>kestrelbook-convert: формата %1 нет; --to принимает %2.
</translation>
    </message>
    <message>
        <source>kestrelbook-convert: cannot read %1: %2
Nothing was written.
</source>
        <translation>kestrelbook-convert: не удалось прочитать %1: %2
Ничего не записано.
</translation>
    </message>
    <message>
        <source>Password of the protected note &quot;%1&quot; (Enter alone leaves it closed): </source>
        <translation>Пароль защищённой заметки «%1» (одно нажатие Enter оставит её закрытой): </translation>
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
        <translation>Защищённых заметок, записанных только с заголовком: %1.
</translation>
    </message>
    <message>
        <source>No note has the id %1.</source>
        <translation>Нет заметки с идентификатором %1.</translation>
    </message>
    <message>
        <source>This note is protected.</source>
        <translation>Эта заметка защищена паролем.</translation>
    </message>
    <message>
        <source>The export was cancelled.</source>
        <translation>Экспорт отменён.</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Содержание</translation>
    </message>
    <message>
        <source>(untitled)</source>
        <translation>(без названия)</translation>
    </message>
    <message>
        <source>This note is shown in full at another place: %1.</source>
        <translation>Эта заметка целиком показана в другом месте: %1.</translation>
    </message>
    <message>
        <source>%1 is a folder.</source>
        <translation>%1 — папка.</translation>
    </message>
    <message>
        <source>%1 exists already; it is replaced only when asked to.</source>
        <translation>%1 уже существует; он заменяется только по явной просьбе.</translation>
    </message>
    <message>
        <source>Cannot write %1.</source>
        <translation>Не удалось записать %1.</translation>
    </message>
    <message>
        <source>   or: kestrelbook-convert [--to FORMAT] [--branch ID] [--include-protected] [--force] DATABASE.xml OUTPUT
Writes the tree of a database, or the branch of the note with that id, with the pictures of the folder &quot;img&quot; beside it.
Formats: %1. The format follows from OUTPUT&apos;s extension unless --to names it; any other OUTPUT is a Markdown folder, which must not exist or be empty. Protected notes are written with their title alone; --include-protected asks for each one&apos;s password on the terminal.
</source>
        <translation>  или: kestrelbook-convert [--to ФОРМАТ] [--branch ID] [--include-protected] [--force] БАЗА.xml ВЫХОД
Записывает дерево базы данных или ветку заметки с этим идентификатором вместе с изображениями из папки «img» рядом с базой.
Форматы: %1. Формат определяется по расширению ВЫХОДА, если --to его не называет; любой другой ВЫХОД — папка Markdown, которой не должно быть или которая должна быть пуста. Защищённые заметки записываются только с заголовком; --include-protected спрашивает пароль каждой из них в терминале.
</translation>
    </message>
    <message>
        <source>The folder cannot be made.</source>
        <translation>Не удалось создать папку.</translation>
    </message>
    <message>
        <source>Cannot replace %1.</source>
        <translation>Не удалось заменить %1.</translation>
    </message>
    <message>
        <source>The folder %1 is not empty.</source>
        <translation>Папка %1 не пуста.</translation>
    </message>
    <message>
        <source>%1 does not describe this folder: %2</source>
        <translation>%1 не описывает эту папку: %2</translation>
    </message>
    <message>
        <source>it cannot be read</source>
        <translation>его не удалось прочитать</translation>
    </message>
    <message>
        <source>not a form this program writes</source>
        <translation>эта программа не пишет такой формы</translation>
    </message>
    <message>
        <source>too many notes</source>
        <translation>слишком много заметок</translation>
    </message>
    <message>
        <source>the id &quot;%1&quot; is missing or taken twice</source>
        <translation>идентификатор «%1» отсутствует или повторяется</translation>
    </message>
    <message>
        <source>the note &quot;%1&quot; comes before its parent</source>
        <translation>заметка «%1» стоит раньше своего родителя</translation>
    </message>
    <message>
        <source>the tree is too deep</source>
        <translation>дерево слишком глубокое</translation>
    </message>
    <message>
        <source>the file of the note &quot;%1&quot; cannot be read</source>
        <translation>не удалось прочитать файл заметки «%1»</translation>
    </message>
    <message>
        <source>a picture of the note &quot;%1&quot; is not in place</source>
        <translation>изображения заметки «%1» нет на месте</translation>
    </message>
    <message>
        <source>the children of &quot;%1&quot; are not as listed</source>
        <translation>дочерние заметки «%1» не совпадают со списком</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Не удалось прочитать %1: %2</translation>
    </message>
</context>
<context>
    <name>treeexport</name>
    <message>
        <source>Web page (*.html)</source>
        <translation>Веб-страница (*.html)</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Markdown folder (*)</source>
        <translation>Папка Markdown (*)</translation>
    </message>
    <message>
        <source>OPML outline (*.opml)</source>
        <translation>Структура OPML (*.opml)</translation>
    </message>
    <message>
        <source>Exporting to %1…</source>
        <translation>Экспорт в %1…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Export the branch</source>
        <translation>Экспорт ветки</translation>
    </message>
    <message>
        <source>Export the tree</source>
        <translation>Экспорт дерева</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Экспорт</translation>
    </message>
    <message>
        <source>Notes exported to %1: %2.</source>
        <translation>Заметок экспортировано в %1: %2.</translation>
    </message>
    <message>
        <source>Protected notes written with their title alone: %1.</source>
        <translation>Защищённых заметок, записанных только с заголовком: %1.</translation>
    </message>
</context>
</TS>
