/*
 * Unpacks an in-memory ZIP into a folder with libzip, in two passes. The first pass runs every
 * entry name through isSafeName and stops at the first refusal, before any file is written. The
 * second pass creates directories and writes each file through AtomicFile. The archive and file
 * handles sit in unique_ptrs with closers, so every early return releases them. A failure during
 * the second pass returns an error but leaves the files already written in place.
 */
#include "ReportArchive.h"

#include "app/AtomicFile.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <zip.h>

namespace ReportArchive {

namespace {

struct ZipCloser {
    // The archive is opened read-only, so discarding it closes it without writing anything back.
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

Result failed(const QString &why)
{
    Result result;
    result.error = why;
    return result;
}

} // namespace

bool isSafeName(const QString &name)
{
    QString path = name;
    path.replace(u'\\', u'/');
    // An empty name is refused here; this includes an entry whose raw name libzip could not
    // return.
    if (path.isEmpty() || path.startsWith(u'/'))
        return false;
    // A drive ("C:") makes a Windows name absolute.
    if (path.size() >= 2 && path.at(1) == u':')
        return false;
    const QStringList steps = path.split(u'/');
    // Only a whole step equal to ".." is refused; a name like "a..b" passes.
    for (const QString &step : steps)
        if (step == u"..")
            return false;
    return true;
}

Result extract(const QByteArray &bytes, const QString &folder)
{
    zip_error_t error;
    zip_error_init(&error);
    // The last-but-one argument (0) tells libzip not to free `bytes`, which stays owned by the
    // caller and outlives the archive within this call.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return failed(QStringLiteral("no archive"));
    }
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        // When the open fails, the source still belongs to this code and has to be freed here; on
        // success the archive owns it and frees it when discarded.
        zip_source_free(source);
        const QString why = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return failed(QStringLiteral("not a ZIP archive: ") + why);
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    QStringList names;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char *raw = zip_get_name(archive.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        if (!isSafeName(name))
            return failed(QStringLiteral("refused entry name: ") + name);
        // Names are stored with "/" so that the directory test below and Result::files use a
        // single separator.
        names.append(QString(name).replace(u'\\', u'/'));
    }

    Result result;
    const QDir root(folder);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString &name = names.at(i);
        if (name.endsWith(u'/')) {
            // An entry ending in "/" is a directory: it is created and nothing is read from it.
            root.mkpath(name);
            continue;
        }
        zip_stat_t stat;
        zip_stat_init(&stat);
        // The entry is refused if its stat cannot be read or the stat does not carry a valid size.
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return failed(QStringLiteral("unreadable entry: ") + name);
        std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), zip_uint64_t(i), 0));
        if (!file)
            return failed(QStringLiteral("unreadable entry: ") + name);
        QByteArray content;
        char buffer[65536];
        zip_int64_t got = 0;
        // zip_fread is read in 64 KiB chunks. It returns 0 at the end of the entry and a negative
        // value on a read error; the check after the loop catches the error case.
        while ((got = zip_fread(file.get(), buffer, sizeof buffer)) > 0)
            content.append(buffer, qsizetype(got));
        if (got < 0)
            return failed(QStringLiteral("broken entry: ") + name);
        const QString path = root.filePath(name);
        // Parent folders are made here as well, for entries whose directories have no entry of
        // their own in the archive.
        root.mkpath(QFileInfo(name).path());
        if (!AtomicFile::write(path, content))
            return failed(QStringLiteral("cannot write ") + path);
        result.files.append(name);
    }
    result.ok = true;
    return result;
}

} // namespace ReportArchive
