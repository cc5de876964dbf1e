#include "textmerge.h"

#include <git2.h>

#include <cstring>

namespace merge
{

namespace
{

// A note's text mostly lacks a line break at its end; git's merge would take a line added
// after the last one as a change of that line. So every text ends with one while it is
// merged, and the result keeps the ending that the sides' changes give it.
bool endsWithBreak(const QString& text)
{
    return text.endsWith('\n');
}

QByteArray mergeInput(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    if (!bytes.isEmpty() && !bytes.endsWith('\n'))
        bytes += '\n';
    return bytes;
}

git_merge_file_input inputOf(const QByteArray& bytes)
{
    git_merge_file_input input;
    git_merge_file_input_init(&input, GIT_MERGE_FILE_INPUT_VERSION);
    input.ptr = bytes.constData();
    input.size = size_t(bytes.size());
    return input;
}

} // namespace

std::optional<QString> mergeLines(const QString& base, const QString& ours, const QString& theirs)
{
    // The library's allocator is set up once for the process and never taken down.
    static const bool ready = git_libgit2_init() > 0;
    if (!ready)
        return std::nullopt;
    const QByteArray texts[3] = {mergeInput(base), mergeInput(ours), mergeInput(theirs)};
    const git_merge_file_input inputs[3] = {inputOf(texts[0]), inputOf(texts[1]),
                                            inputOf(texts[2])};
    git_merge_file_options options;
    git_merge_file_options_init(&options, GIT_MERGE_FILE_OPTIONS_VERSION);
    git_merge_file_result result;
    std::memset(&result, 0, sizeof result);
    if (git_merge_file(&result, &inputs[0], &inputs[1], &inputs[2], &options) != 0) {
        git_merge_file_result_free(&result);
        return std::nullopt;
    }
    std::optional<QString> merged;
    if (result.automergeable) {
        merged = QString::fromUtf8(result.ptr, qsizetype(result.len));
        const bool oursKeeps = endsWithBreak(ours) == endsWithBreak(base);
        const bool withBreak = oursKeeps ? endsWithBreak(theirs) : endsWithBreak(ours);
        if (!withBreak && merged->endsWith('\n'))
            merged->chop(1);
    }
    git_merge_file_result_free(&result);
    return merged;
}

} // namespace merge
