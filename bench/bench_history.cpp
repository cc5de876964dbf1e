// The note history's cost and size:
//
//  1. a full save of a tree of 100,000 notes with the history on and off (the worker's whole
//     job: print, backup, compare, replace, read back and, when on, the history's
//     transaction), 50 notes changed before each save;
//  2. a simulated year of a heavy user (50 notes changed a day over 20 saves, half an hour
//     apart) written into the history, with the store's size against the database's at the
//     end and the time of reading one busy note's versions.
//
//     bench_history [NOTES]    (100000 unless given)

#include "backgroundsave.h"
#include "historystore.h"
#include "settings.h"
#include "task.h"
#include "taskmodel.h"
#include "treesnapshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace
{

QByteArray generated(int notes)
{
    QByteArray out = "<task name=\"root\">\n";
    const QByteArray filler = " a line of text that makes a note about as long as a short one "
                              "written by hand&#10;and a second line&#10;and a third";
    const int perGroup = 100;
    for (int group = 0; group * perGroup < notes; ++group) {
        const QByteArray g = QByteArray::number(group);
        out += "  <task name=\"Group " + g + "\" id=\"Group " + g + "\" flags=\"5\" text=\"Group " +
               g + "\">\n";
        for (int n = 0; n < perGroup && group * perGroup + n < notes; ++n) {
            const QByteArray title = "Note " + g + "." + QByteArray::number(n);
            out += "    <task name=\"" + title + "\" id=\"" + title + "\" flags=\"5\" text=\"" +
                   title + filler + "\"/>\n";
        }
        out += "  </task>\n";
    }
    return out + "</task>\n";
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

qint64 storeSize(const QString& path)
{
    return QFileInfo(path).size() + QFileInfo(path + "-wal").size();
}

// Changes the line after the title of a note, as a user's edit does.
void edit(TaskData* note, QRandomGenerator& random)
{
    QStringList lines = note->text.split('\n');
    const int line = 1 + int(random.bounded(quint32(qMax<qsizetype>(1, lines.size() - 1))));
    if (line < lines.size())
        lines[line] = "edited " + QString::number(random.generate());
    else
        lines.append("edited " + QString::number(random.generate()));
    note->setText(lines.join('\n'));
    note->changed = true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir scratch;
    QDir::setCurrent(scratch.path());
    settings.database = scratch.filePath("notes.xml");
    settings.temp_path = scratch.filePath("temp.xml");
    {
        QFile file(settings.database);
        if (!file.open(QIODevice::WriteOnly) || file.write(generated(count)) < 0)
            return 1;
    }
    Task* root = new Task("root", 0, 0);
    auto* model = new TaskModel(root);
    if (!model->readXml(settings.database))
        return 1;
    QList<TaskData*> notes;
    for (const Task* group : root->children)
        for (const Task* item : group->children)
            notes.append(item->data);
    std::printf("%lld notes, database %.1f MB\n", qlonglong(notes.size()),
                QFileInfo(settings.database).size() / 1e6);

    QRandomGenerator random(37);
    persistence::DatabaseFile files(settings.database, settings.temp_path);
    const QString storePath = persistence::HistoryStore::pathFor(settings.database);
    QFile::remove(storePath);

    // 1. Full saves, with and without the history, taken in turns.
    {
        persistence::HistoryStore store;
        TreeSnapshot last = snapshotOf(root);
        auto baseline = std::make_shared<persistence::HistoryBaseline>(
            last.notes, QDateTime::currentDateTimeUtc());
        std::vector<double> on;
        std::vector<double> off;
        qsizetype printed = 0;
        for (int round = 0; round < 24; ++round) {
            for (int k = 0; k < 50; ++k)
                edit(notes[int(random.bounded(quint32(notes.size())))], random);
            const bool withHistory = round % 2 == 0;
            QElapsedTimer timer;
            timer.start();
            persistence::SaveJob job;
            job.tree = snapshotOf(root, last);
            job.steps = persistence::SaveJob::Full;
            job.expectedSize = printed;
            if (withHistory) {
                job.history = &store;
                job.historyPath = storePath;
                job.baseline = baseline;
                job.now = QDateTime::currentDateTimeUtc().addSecs(3600 * round);
            }
            const persistence::SaveOutcome outcome = persistence::runSave(files, job);
            const double ms = timer.nsecsElapsed() / 1e6;
            if (!outcome.replaced || (withHistory && !outcome.history)) {
                std::fprintf(stderr, "save failed: %s %s\n", qPrintable(outcome.replaced.text()),
                             qPrintable(outcome.history.text()));
                return 1;
            }
            printed = outcome.printedSize;
            root->clearChanged();
            last = std::move(job.tree);
            // The first two rounds warm the caches and open the store.
            if (round >= 2)
                (withHistory ? on : off).push_back(ms);
        }
        const double a = median(on);
        const double b = median(off);
        std::printf("full save, median of %zu: history on %.1f ms, off %.1f ms (%+.1f%%)\n",
                    on.size(), a, b, 100 * (a - b) / b);
    }
    QFile::remove(storePath);
    QFile::remove(storePath + "-wal");
    QFile::remove(storePath + "-shm");

    // 2. A year of editing, written into the history alone.
    {
        persistence::HistoryStore store;
        TreeSnapshot last = snapshotOf(root);
        auto baseline = std::make_shared<persistence::HistoryBaseline>(
            last.notes, QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC));
        persistence::HistoryRules rules;
        // A few notes the user comes back to every day, the rest anywhere in the tree.
        QList<TaskData*> favourites;
        for (int k = 0; k < 5; ++k)
            favourites.append(notes[int(random.bounded(quint32(notes.size())))]);
        QElapsedTimer total;
        total.start();
        for (int day = 0; day < 365; ++day) {
            QList<TaskData*> today = favourites;
            while (today.size() < 50)
                today.append(notes[int(random.bounded(quint32(notes.size())))]);
            for (int save = 0; save < 20; ++save) {
                // Each of the day's notes is edited in one of the saves, the favourites in
                // several.
                for (int k = 0; k < today.size(); ++k)
                    if (k % 20 == save || (k < favourites.size() && save % 4 == 0))
                        edit(today[k], random);
                TreeSnapshot tree = snapshotOf(root, last);
                const QDateTime now = QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC)
                                          .addDays(day)
                                          .addSecs(1800 * save);
                const auto recorded = store.record(storePath, tree, baseline.get(), now, rules);
                if (!recorded) {
                    std::fprintf(stderr, "history failed: %s\n", qPrintable(recorded.text()));
                    return 1;
                }
                root->clearChanged();
                last = std::move(tree);
            }
        }
        const double yearSeconds = total.nsecsElapsed() / 1e9;
        store.close();
        std::vector<double> opening;
        int versions = 0;
        for (int k = 0; k < 20; ++k) {
            QElapsedTimer timer;
            timer.start();
            const auto read = persistence::HistoryStore::versions(storePath, favourites[k % 5]->id);
            opening.push_back(timer.nsecsElapsed() / 1e6);
            versions = int(read.list.size());
        }
        std::printf("a year of 50 notes a day in 20 saves: written in %.1f s; store %.1f MB "
                    "against the database's %.1f MB\n",
                    yearSeconds, storeSize(storePath) / 1e6,
                    QFileInfo(settings.database).size() / 1e6);
        std::printf("one busy note's history (%d versions) opened in %.2f ms (median of 20)\n",
                    versions, median(opening));
    }
    delete model;
    delete root;
    return 0;
}
