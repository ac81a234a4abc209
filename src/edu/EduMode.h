#pragma once

#include <QString>

// What the education windows list and take: the EDU mode. Its text is the
// one the service uses ("test", "sondaj", ...); the numbered command
// variants follow it ("stst", "sts2", ... "sts5").
enum class EduKind { Test, Poll, Contest, Course, Catalogue };

namespace EduMode {
// "test", "sondaj", "concurs", "curs", "magazin".
QString name(EduKind kind);
// The Tests window's caption in English: "Tests", "Polls", "Contests", "Courses", "Catalogs".
QString caption(EduKind kind);
// The command of a family for this mode. `family` is the three letters the
// codes share; the test mode ends in "t" for "sts"/"dts"/"nts"/"eds" and in
// "e" for "tdn", the others in their number: code(Poll, u"sts") = "sts2",
// code(Test, u"tdn") = "tdne".
QString code(EduKind kind, QStringView family);
// Tests, contests and courses are filtered by subject, class and cost.
bool hasFilters(EduKind kind);
// Courses and catalogues are walked page by page; the others are questions.
bool hasPages(EduKind kind);
} // namespace EduMode
