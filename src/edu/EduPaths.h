#pragma once

#include <QString>

#include <optional>

// Where the files of an entry land on this disk. Their names come from other
// users (the list's titles, the test file's "mf" and "slide"), so a name is
// used only when it stays a plain file name inside the work folder: no
// folder part, no "..", no hidden or device-like name.
namespace EduPaths {
// folder + name, or nullopt when the name would lead elsewhere.
std::optional<QString> inFolder(const QString &folder, const QString &name);
// The entry's test file (title + ".ini") and preface (title + "_preface.txt").
QString testFileName(const QString &title);
QString prefaceFileName(const QString &title);
} // namespace EduPaths
