#pragma once

#include <QWidget>

class NoteMatches;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The bar below the note's text that finds a text in it and replaces it: opened to find, or to
// replace as well. Letters match without regard to case; going past the last match starts
// again at the first.
class FindBar : public QWidget
{
    Q_OBJECT
public:
    FindBar(QTextEdit* edit, NoteMatches* matches, QWidget* parent = nullptr);

    // Shows the bar with the text selected in the note, if any, as the text to find.
    void open(bool replacing);
    // Hides the bar and gives the focus back to the text.
    void close();
    // Whether the bar is open with a text to find, which F3 then goes through.
    bool finding() const;

    bool findNext();
    bool findPrevious();
    // Replaces the match selected, if it is one, then goes to the next.
    void replaceOne();
    // Replaces every match as one step of the text's undo; returns how many.
    int replaceAll();

    QLineEdit* findField = nullptr;
    QLineEdit* replaceField = nullptr;
    QPushButton* replaceButton = nullptr;
    QPushButton* replaceAllButton = nullptr;
    QLabel* stateLabel = nullptr;

private:
    bool find(bool forward);
    // Whether the text selected in the note is what the bar looks for.
    bool selectionMatches() const;
    void showReplacing(bool replacing);
    void takeFindText();
    bool editable() const;

    QTextEdit* edit;
    NoteMatches* matches;
    QList<QWidget*> replaceRow;
};
