// Moving the line under the cursor up or down.

#include "itemview.h"

#include <QTextBlock>
#include <QTextBrowser>

void ItemView::onAltUp()
{
    if (textEdit->isReadOnly())
        return;
    QTextCursor cursor = textEdit->textCursor();
    const QString line = cursor.block().text();
    // For a line below the first, the selection also takes the paragraph break before it, so the
    // removal leaves the cursor at the end of the line above.
    cursor.select(QTextCursor::BlockUnderCursor);
    cursor.removeSelectedText();
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.insertText(line + "\n");
    cursor.movePosition(QTextCursor::PreviousBlock);
    textEdit->setTextCursor(cursor);
}

void ItemView::onAltDown()
{
    if (textEdit->isReadOnly())
        return;
    QTextCursor cursor = textEdit->textCursor();
    const QString line = cursor.block().text();
    cursor.select(QTextCursor::BlockUnderCursor);
    cursor.removeSelectedText();
    // On the last of several lines there is no next block, so the insertion puts the line back
    // where it was.
    cursor.movePosition(QTextCursor::NextBlock);
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText("\n" + line);
    cursor.movePosition(QTextCursor::StartOfBlock);
    textEdit->setTextCursor(cursor);
}
