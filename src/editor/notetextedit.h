#pragma once

#include <QTextBrowser>

#include <functional>

class QPixmap;

// The note's text: a picture pasted or a picture file dropped into it is stored beside the
// note and referenced from the text, as the picture button does with the clipboard's.
class NoteTextEdit : public QTextBrowser
{
    Q_OBJECT
public:
    explicit NoteTextEdit(QWidget* parent = nullptr) : QTextBrowser(parent) {}

    // Stores the picture and puts its reference at the cursor.
    std::function<void(const QPixmap& picture)> insertPicture;

    // The picture that the data holds or names (a file), or a null one.
    static QPixmap pictureIn(const QMimeData* source);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};
