/*
 * Lists a note's saved versions, previews the selected one as a line-by-line comparison with
 * today's text, and puts a version back as an undoable command. Selecting a row runs showVersion,
 * which hands both texts to differences; that marks the lines by what commonLines finds and
 * returns HTML. Restore only closes the dialog as accepted: the choice is read through restored,
 * and restoreVersion makes the change by pushing a RestoreCommand.
 */
#include "notehistorydialog.h"

#include "settings.h"
#include "task.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QUndoCommand>
#include <QUndoStack>
#include <QVBoxLayout>

#include <vector>

namespace
{

// Which lines of a and b belong to their longest common run of lines, by the usual table.
void commonLines(const QStringList& a, const QStringList& b, std::vector<bool>& inA,
                 std::vector<bool>& inB)
{
    const size_t n = size_t(a.size());
    const size_t m = size_t(b.size());
    // length[i][j] is the most lines that a from i on and b from j on share, in order but not
    // necessarily adjacent. It is filled from the end, since a cell needs those at i + 1 and j +
    // 1; the extra row and column of zeros keep those lookups in range.
    std::vector<std::vector<int>> length(n + 1, std::vector<int>(m + 1, 0));
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            length[i][j] = a[qsizetype(i)] == b[qsizetype(j)]
                               ? length[i + 1][j + 1] + 1
                               : std::max(length[i + 1][j], length[i][j + 1]);
    inA.assign(n, false);
    inB.assign(m, false);
    // Equal lines pair up; otherwise the line whose loss keeps the longer match is passed over,
    // a's on a tie. For "one, two, three" against "one, six, three" the first lines pair, "two"
    // and then "six" are passed over, and the last lines pair.
    for (size_t i = 0, j = 0; i < n && j < m;) {
        if (a[qsizetype(i)] == b[qsizetype(j)]) {
            inA[i++] = true;
            inB[j++] = true;
        } else if (length[i + 1][j] >= length[i][j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
}

class RestoreCommand : public QUndoCommand
{
public:
    RestoreCommand(Task* item, const NoteValues& version, std::function<void()> store,
                   std::function<void()> shown)
        : QUndoCommand(
              NoteHistoryDialog::tr("restore an earlier text of “%1”").arg(item->data->name)),
          item(item), store(std::move(store)), shown(std::move(shown))
    {
        values[1] = {version.name, version.text};
    }
    void undo() override { put(values[0]); }
    void redo() override { put(values[1]); }

private:
    struct Values {
        QString name;
        QString text;
    };
    void put(const Values& chosen)
    {
        store();
        TaskData* note = item->data;
        // What the note held when the command was first done, with the editor's text in it.
        if (!taken) {
            // Taken once: later undos and redos come through here too and would otherwise
            // overwrite the text that undo has to bring back.
            values[0] = {note->name, note->text};
            taken = true;
        }
        note->setName(chosen.name);
        note->setText(chosen.text);
        note->changed = true;
        settings.addChangedId(item->id());
        shown();
    }

    // The tree's history is cleared whenever the items it points to could go.
    Task* item;
    std::function<void()> store;
    std::function<void()> shown;
    Values values[2];
    bool taken = false;
};

} // namespace

NoteHistoryDialog::NoteHistoryDialog(QList<persistence::NoteVersion> versions, const QString& today,
                                     QWidget* parent)
    : QDialog(parent), versions(std::move(versions)), today(today), list(new QListWidget),
      preview(new QTextBrowser)
{
    setWindowTitle(tr("Note history"));
    list->setObjectName("versionList");
    preview->setObjectName("versionPreview");
    for (const persistence::NoteVersion& version : this->versions) {
        const QString firstLine = version.values.text.section('\n', 0, 0);
        list->addItem(tr("%1  %2  (%n characters)", nullptr, int(version.values.text.size()))
                          .arg(QLocale().toString(version.time.toLocalTime(), QLocale::ShortFormat),
                               firstLine.left(60)));
    }
    auto* splitter = new QSplitter;
    splitter->addWidget(list);
    splitter->addWidget(preview);
    splitter->setStretchFactor(1, 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QPushButton* restore = buttons->addButton(tr("Restore"), QDialogButtonBox::AcceptRole);
    restore->setObjectName("restoreButton");
    restore->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list, &QListWidget::currentRowChanged, this, [this, restore](int row) {
        restore->setEnabled(row >= 0);
        showVersion(row);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);
    layout->addWidget(buttons);
    resize(760, 480);
    // Must follow the connection above, so that selecting the first version fills the preview and
    // enables Restore. Without versions the preview stays empty and the button disabled.
    if (!this->versions.isEmpty())
        list->setCurrentRow(0);
}

const persistence::NoteVersion* NoteHistoryDialog::restored() const
{
    // The pointer leads into the dialog's own list, so it is good only while the dialog lives.
    // Close gives nullptr even with a row selected.
    const int row = list->currentRow();
    return result() == QDialog::Accepted && row >= 0 ? &versions[row] : nullptr;
}

void NoteHistoryDialog::showVersion(int row)
{
    preview->setHtml(row < 0 ? QString() : differences(versions[row].values.text, today));
}

QString NoteHistoryDialog::differences(const QString& version, const QString& today)
{
    const QStringList old = version.split('\n');
    const QStringList now = today.split('\n');
    std::vector<bool> oldKept;
    std::vector<bool> nowKept;
    commonLines(old, now, oldKept, nowKept);
    QString html = QStringLiteral("<pre>");
    // Style and text go in with one arg call, so a "%1" inside the note's text is not taken for a
    // placeholder.
    const auto line = [&html](const QString& text, const char* style) {
        const QString escaped = text.toHtmlEscaped();
        html += style ? QStringLiteral("<span style=\"%1\">%2</span>\n")
                            .arg(QLatin1String(style), escaped)
                      : escaped + '\n';
    };
    // Today's lines that the version lacks stand before the version's line that follows them.
    qsizetype j = 0;
    for (qsizetype i = 0; i < old.size(); ++i) {
        if (oldKept[size_t(i)]) {
            for (; j < now.size() && !nowKept[size_t(j)]; ++j)
                line(now[j], "background:#f6c6c6;text-decoration:line-through");
            // Both texts hold the same kept lines in the same order, so j now stands on today's
            // copy of old[i]; stepping past it keeps the two in pace.
            ++j;
            line(old[i], nullptr);
        } else {
            line(old[i], "background:#c8ecc8");
        }
    }
    for (; j < now.size(); ++j)
        if (!nowKept[size_t(j)])
            line(now[j], "background:#f6c6c6;text-decoration:line-through");
    return html + QStringLiteral("</pre>");
}

void restoreVersion(QUndoStack* history, Task* item, const persistence::NoteVersion& version,
                    const std::function<void()>& store, const std::function<void()>& shown)
{
    // push runs redo at once, so the note already holds the version on return; the stack owns the
    // command.
    history->push(new RestoreCommand(item, version.values, store, shown));
}
