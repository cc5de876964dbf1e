#include "filewriter.h"
#include "filewriterfaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#endif

namespace filewriter
{

namespace
{

// Installed by a test alone.
std::atomic<Faults*> installedFaults{nullptr};

// Whether reading n bytes of the device from where it stands meets an installed read fault.
bool injectedReadFault(QIODevice& device, qint64 n)
{
    Faults* faults = installedFaults;
    if (!faults)
        return false;
    const auto* file = qobject_cast<QFileDevice*>(&device);
    return file && faults->readFails(QFileInfo(file->fileName()).fileName(), device.pos(), n);
}

// Whether the step about to be done is to fail, by an installed fault.
bool injectedFault()
{
    Faults* faults = installedFaults;
    return faults && faults->stepFails();
}

const char* const injectedReason = "input/output error (a test's injected fault)";

// The reasons end up in the boxes that tell of a failed save.
struct FileWriter {
    Q_DECLARE_TR_FUNCTIONS(FileWriter)
};

Result failure(const QString& reason, bool renamed = false)
{
    Result result;
    result.ok = false;
    result.reason = reason;
    result.renamed = renamed;
    return result;
}

// A piece small enough that a full disk is found near where it happens, large enough that
// a big tree needs only a few calls.
constexpr qint64 pieceSize = 1 << 20;

// The file's data on the disk, not only in the system's cache: an I/O error that the cache
// would report late (a network share, a quota) comes out here.
Result syncFile(QFileDevice& file)
{
    if (injectedFault())
        return failure(FileWriter::tr("could not sync the file to disk: %1").arg(injectedReason));
#ifdef Q_OS_UNIX
    const int fd = file.handle();
#if defined(Q_OS_DARWIN)
    const int result = fd < 0 ? -1 : ::fsync(fd);
#else
    const int result = fd < 0 ? -1 : ::fdatasync(fd);
#endif
    if (result != 0)
        return failure(FileWriter::tr("could not sync the file to disk: %1")
                           .arg(fd < 0 ? FileWriter::tr("no file handle")
                                       : QString::fromLocal8Bit(std::strerror(errno))));
#elif defined(Q_OS_WIN)
    const int fd = file.handle();
    if (fd >= 0 && ::_commit(fd) != 0)
        return failure(
            FileWriter::tr("could not sync the file to disk: %1").arg(file.errorString()));
#else
    Q_UNUSED(file);
#endif
    return {};
}

// A symbolic link stays a link: the file it leads to is the one replaced, as a program
// writing in place would do, and the temporary files stand beside that file.
QFileInfo replacedFile(const QString& path)
{
    const QFileInfo named(path);
    return named.isSymLink() ? QFileInfo(named.symLinkTarget()) : named;
}

// What only this program puts into a name, so that a person's own "notes.xml.backup" is never
// taken for a temporary file and cleared away.
const char* const temporaryMarker = ".kbk-tmp-";

// A new file beside the target, named as the target with the marker and six letters or digits,
// opened unbuffered, so that each count checked is what reached the file. A plain file rather
// than QTemporaryFile, whose close() leaves the descriptor open: the close must really happen,
// and be checked, before the rename.
bool openTemporary(const QString& target, QFile& file)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = target + temporaryMarker;
        for (int i = 0; i < 6; ++i)
            name += QChar(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
        file.setFileName(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
        if (QFileInfo::exists(name) == false)
            return false; // not a name clash: the folder refuses the file
    }
    return false;
}

// Over an existing file in one step, so that the name always leads to one whole file.
bool renameOver(const QString& from, const QString& to, QString& reason)
{
#ifdef Q_OS_WIN
    if (::MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                      reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    reason = QString("Windows error %1").arg(::GetLastError());
    return false;
#else
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
#endif
}

// The new name in the folder on the disk as well, so that a crash cannot bring back the old
// file after a save was reported done.
Result syncFolder(const QString& path)
{
    if (injectedFault())
        return failure(FileWriter::tr("could not sync the folder: %1").arg(injectedReason), true);
#ifdef Q_OS_UNIX
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return failure(FileWriter::tr("could not open the folder to sync it: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(errno))),
                       true);
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // Some file systems cannot sync a folder at all; there is nothing more to be had.
    if (result != 0 && error != EINVAL && error != ENOTSUP)
        return failure(FileWriter::tr("could not sync the folder: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(error))),
                       true);
#else
    Q_UNUSED(path);
#endif
    return {};
}

Result readBack(const QString& path, const QByteArray& bytes)
{
    const Comparison read = compareFile(path, bytes);
    if (!read.opened)
        return failure(
            FileWriter::tr("could not open the new file to read it back: %1").arg(read.reason),
            true);
    if (!read)
        return failure(FileWriter::tr("could not read the new file back: %1").arg(read.reason),
                       true);
    if (!read.same)
        return failure(FileWriter::tr("the new file reads back different from what was written (%1 "
                                      "bytes read, %2 written, the first difference at byte %3)")
                           .arg(QString::number(read.size), QString::number(bytes.size()),
                                QString::number(read.firstDifference)),
                       true);
    return {};
}

} // namespace

Got readFully(QIODevice& device, char* to, qint64 n)
{
    Got got;
    while (got.count < n) {
        if (injectedReadFault(device, n - got.count)) {
            got.ok = false;
            got.reason = QString::fromLocal8Bit(std::strerror(EIO));
            return got;
        }
        const qint64 read = device.read(to + got.count, n - got.count);
        if (read < 0) {
            got.ok = false;
            got.reason = device.errorString();
            return got;
        }
        if (read == 0)
            break;
        got.count += read;
    }
    return got;
}

Contents readWhole(const QString& path)
{
    Contents contents;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        contents.ok = false;
        contents.reason = file.errorString();
        return contents;
    }
    // A file that grows meanwhile is read to its end all the same.
    constexpr qint64 piece = 64 * 1024;
    QByteArray& bytes = contents.bytes;
    for (;;) {
        const qsizetype at = bytes.size();
        bytes.resize(at + qsizetype(qMax(piece, file.size() - at)));
        const Got got = readFully(file, bytes.data() + at, bytes.size() - at);
        if (!got) {
            static_cast<Outcome&>(contents) = got;
            return contents;
        }
        bytes.resize(at + qsizetype(got.count));
        if (got.count == 0 || file.atEnd())
            return contents;
    }
}

Look lookAt(const QString& path)
{
    Look look;
#ifdef Q_OS_UNIX
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) == 0)
        return look;
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
        look.nothing = true;
        return look;
    }
    look.ok = false;
    look.reason = QString::fromLocal8Bit(std::strerror(error));
#else
    look.nothing = !QFileInfo::exists(path);
#endif
    return look;
}

namespace
{

// Small pieces into the same buffer: a copy of a large file would cost memory and, in fresh
// pages, more time than the reading.
constexpr qint64 comparedPiece = 64 * 1024;

// Compares the file with another source, a piece at a time: next(n, data, error) points data at
// up to n more bytes of the other source and returns how many, or -1 with the reason in error
// when it cannot be read.
template <typename Next> Comparison compareWith(const QString& path, Next next)
{
    Comparison result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.ok = false;
        result.reason = file.errorString();
        return result;
    }
    result.opened = true;
    result.size = file.size();
    QByteArray piece(qsizetype(comparedPiece), Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        const Got read = readFully(file, piece.data(), comparedPiece);
        if (!read) {
            static_cast<Outcome&>(result) = read;
            return result;
        }
        const qint64 got = read.count;
        const char* expected = nullptr;
        QString otherError;
        const qint64 wanted = next(comparedPiece, expected, otherError);
        if (wanted < 0) {
            result.ok = false;
            result.reason = FileWriter::tr("the other file could not be read: %1").arg(otherError);
            return result;
        }
        const char* bytes = piece.constData();
        const qint64 common = qMin(got, wanted);
        if (got != wanted || std::memcmp(bytes, expected, size_t(common)) != 0) {
            qint64 same = 0;
            while (same < common && bytes[same] == expected[same])
                ++same;
            result.firstDifference = done + same;
            result.carriageReturnThere =
                (same < got && bytes[same] == '\r') || (same < wanted && expected[same] == '\r');
            return result;
        }
        if (got == 0)
            break;
        done += got;
    }
    result.same = true;
    return result;
}

} // namespace

Comparison compareFile(const QString& path, const QByteArray& bytes)
{
    qint64 given = 0;
    return compareWith(path, [&](qint64 n, const char*& data, QString&) {
        data = bytes.constData() + given;
        const qint64 piece = qMin(n, bytes.size() - given);
        given += piece;
        return piece;
    });
}

Comparison compareFiles(const QString& path, const QString& otherPath)
{
    QFile other(otherPath);
    if (!other.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        Comparison result;
        result.ok = false;
        result.reason = other.errorString();
        return result;
    }
    QByteArray piece(qsizetype(comparedPiece), Qt::Uninitialized);
    return compareWith(path, [&](qint64 n, const char*& data, QString& error) {
        data = piece.constData();
        const Got got = readFully(other, piece.data(), n);
        error = got.reason;
        return got ? got.count : -1;
    });
}

Result writeAll(QIODevice& device, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 piece = qMin(pieceSize, bytes.size() - done);
        const bool injected = injectedFault();
        const qint64 written = injected ? -1 : device.write(bytes.constData() + done, piece);
        if (written <= 0) {
            // A full disk is not always named by the error text.
            const QString why = injected ? QString(injectedReason)
                                : written < 0 && !device.errorString().isEmpty()
                                    ? device.errorString()
                                    : FileWriter::tr("is the disk full?");
            return failure(FileWriter::tr("only %1 of %2 bytes could be written (%3)")
                               .arg(QString::number(done), QString::number(bytes.size()), why));
        }
        done += written;
    }
    return {};
}

Result replaceFile(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target = replacedFile(path);
    // Beside the target, so that the rename stays within one file system; removed on every
    // failure.
    QFile file;
    if (!openTemporary(target.absoluteFilePath(), file))
        return failure(FileWriter::tr("could not create a temporary file beside it: %1")
                           .arg(file.errorString()));
    // The new file keeps the old one's permissions; a new one gets the usual ones rather than
    // the owner-only ones of a temporary file.
    file.setPermissions(target.exists() ? target.permissions()
                                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther);
    Result result = writeAll(file, bytes);
    if (result) {
        const bool injected = injectedFault();
        if (injected || !file.flush())
            result = failure(FileWriter::tr("could not flush the file: %1")
                                 .arg(injected ? QString(injectedReason) : file.errorString()));
    }
    if (result)
        result = syncFile(file);
    if (result) {
        // A network share may report a lost write only when the file is closed.
        file.unsetError();
        file.close();
        const bool injected = injectedFault();
        if (injected || file.error() != QFileDevice::NoError)
            result = failure(FileWriter::tr("could not close the file: %1")
                                 .arg(injected ? QString(injectedReason) : file.errorString()));
    }
    // What the temporary file holds is checked before it can take the old file's place.
    if (result)
        result = readBack(file.fileName(), bytes);
    QString reason;
    if (result && injectedFault())
        reason = injectedReason;
    else if (result)
        renameOver(file.fileName(), target.absoluteFilePath(), reason);
    if (!result || !reason.isEmpty()) {
        file.close();
        QFile::remove(file.fileName());
        if (!result) {
            result.renamed = false;
            return result;
        }
        return failure(FileWriter::tr("could not put the new file in place: %1").arg(reason));
    }
    if (Result folder = syncFolder(path); !folder)
        return folder;
    Result read = readBack(path, bytes);
    read.renamed = true;
    return read;
}

QByteArray textFileBytes(const QByteArray& bytes)
{
#ifdef Q_OS_WIN
    return QByteArray(bytes).replace("\n", "\r\n");
#else
    return bytes;
#endif
}

void removeStrayTemporaries(const QString& path)
{
    const QFileInfo target = replacedFile(path);
    const QRegularExpression ours("^" + QRegularExpression::escape(target.fileName()) +
                                  QRegularExpression::escape(temporaryMarker) + "[A-Za-z0-9]{6}$");
    const QDir folder = target.absoluteDir();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (ours.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
    }
}

void installFaults(Faults* faults)
{
    installedFaults = faults;
}

} // namespace filewriter
