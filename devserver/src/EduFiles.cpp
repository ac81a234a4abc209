/*
 * Maps an education identifier and title to paths under the FTP root's "edu" folder, and reads an
 * entry's item file into an EduIni while copying its subject, class, price and start and end
 * fields onto the entry. Files are written whole through a temporary name and a rename. seed()
 * fills in sample tests, polls, courses, shop pages, prefaces, slides and pictures wherever they
 * are missing. seedBenchmark() builds a test with any number of picture questions and registers it
 * in the store. read() gives nothing until an item file has been written.
 */
#include "EduFiles.h"

#include "EduStore.h"
#include "JpegPicture.h"
#include "UploadNames.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace devsrv {

namespace {

namespace fs = std::filesystem;

// Item files are written the way the Windows profile functions write them: CR LF.
std::string crlf(const std::string &text)
{
    // Each "\n" becomes "\r\n" and every other byte is copied unchanged, so "a\nb" becomes
    // "a\r\nb".
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// One sample file, written to root/folder/name: the text after CR LF conversion, or, when text is
// null, a JPEG made by numberedJpeg(picture); picture is 0 and unused for text files.
struct SeedFile {
    const char *folder, *name;
    const char *text; // nullptr: a picture
    int picture; // the number drawn on it
};

// Item files name their pictures (mf) and slides (slide) as bare file names, so each such file is
// listed under the same folder as the item file that uses it.
const SeedFile kFiles[] = {
    { "teacher", "Fractions Quiz.ini", R"(; Fractions for the 5th class, three pictures
[General]
count=3
startdate=01092025
enddate=31082030
c1=Math
c2=5th
credits=0
0=Which fraction is equal to one half?
1=How many quarters make a whole?
2=What is half of 10?
[Which fraction is equal to one half?]
r1=2 of 4
r2=1 of 3
r3=3 of 4
r4=2 of 3
ra=0
points=2.5
mf=fq1.jpg
[How many quarters make a whole?]
r1=2
r2=3
r3=4
r4=5
ra=2
points=3.5
mf=fq2.jpg
[What is half of 10?]
r1=2
r2=5
r3=8
r4=20
ra=1
points=4
mf=fq3.jpg
)",
        0 },
    { "teacher", "Fractions Quiz_preface.txt",
        "Three questions about fractions, each with a picture.\nThe test is free.\n", 0 },
    { "teacher", "fq1.jpg", nullptr, 1 },
    { "teacher", "fq2.jpg", nullptr, 2 },
    { "teacher", "fq3.jpg", nullptr, 3 },
    { "teacher", "Cell Biology.ini", R"([General]
count=3
startdate=01092025
enddate=31082030
c1=Biology
c2=9th
credits=10
0=Which part of the cell holds the DNA?
1=Which organelle makes energy for the cell?
2=Which cells have a cell wall?
[Which part of the cell holds the DNA?]
r1=The membrane
r2=The nucleus
r3=The ribosome
r4=The vacuole
ra=1
points=3
[Which organelle makes energy for the cell?]
r1=Mitochondrion
r2=Golgi body
r3=Lysosome
r4=Centriole
ra=0
points=3
mf=cell.jpg
[Which cells have a cell wall?]
r1=Animal cells
r2=Nerve cells
r3=Plant cells
r4=Blood cells
ra=2
points=4
)",
        0 },
    { "teacher", "Cell Biology_preface.txt", "Three questions on the cell.\nThis test costs 10 credits.\n",
        0 },
    { "teacher", "cell.jpg", nullptr, 9 },
    { "teacher", "Old Chemistry Test.ini", R"([General]
count=2
startdate=01092020
enddate=31122020
c1=Chemistry
c2=10th
credits=0
0=What is the symbol of gold?
1=How many protons has a carbon atom?
[What is the symbol of gold?]
r1=Ag
r2=Au
r3=Go
r4=Gd
ra=1
points=5
[How many protons has a carbon atom?]
r1=4
r2=6
r3=8
r4=12
ra=1
points=5
)",
        0 },
    { "teacher", "Old Chemistry Test_preface.txt", "This test could be taken in the autumn of 2020 only.\n",
        0 },
    { "eduadmin", "School Trip.ini", R"([General]
count=2
startdate=01092025
enddate=31082030
0=Where should the school trip go?
1=When should it take place?
[Where should the school trip go?]
r1=To the mountains
r2=To the seaside
r3=To a museum
r4=To a farm
[When should it take place?]
r1=In May
r2=In June
r3=In September
r4=In October
)",
        0 },
    { "eduadmin", "School Trip_preface.txt", "Tell us where and when you would like to travel.\n", 0 },
    { "teacher", "Geography Contest.ini", R"([General]
count=3
startdate=01092025
enddate=31082030
c1=Geograhpy
c2=8th
credits=5
0=Which is the longest river of Romania?
1=Which is the capital of France?
2=On which continent lies Egypt?
[Which is the longest river of Romania?]
r1=Mures
r2=Olt
r3=Siret
r4=Danube
ra=1
[Which is the capital of France?]
r1=Lyon
r2=Paris
r3=Nice
r4=Lille
ra=1
mf=paris.jpg
[On which continent lies Egypt?]
r1=Africa
r2=Asia
r3=Europe
r4=America
ra=0
)",
        0 },
    { "teacher", "Geography Contest_preface.txt",
        "Three questions; one try only.\nThe contest costs 5 credits.\n", 0 },
    { "teacher", "paris.jpg", nullptr, 75 },
    { "teacher", "Solar System.ini", R"([General]
count=3
startdate=01092025
enddate=31082030
c1=Physics
c2=6th
credits=0
0=The Sun
1=The planets
2=The Moon
[The Sun]
slide=101.txt
mf=sun.jpg
[The planets]
slide=102.txt
[The Moon]
slide=103.txt
)",
        0 },
    { "teacher", "Solar System_preface.txt", "A short course in three slides.\n", 0 },
    { "teacher", "101.txt", "The Sun is a star. It gives the planets light and heat.\n", 0 },
    { "teacher", "102.txt", "Eight planets go round the Sun; the Earth is the third.\n", 0 },
    { "teacher", "103.txt", "The Moon goes round the Earth in about 27 days.\n", 0 },
    { "teacher", "sun.jpg", nullptr, 1000 },
    { "eduadmin", "www.kestrelshop.example.ini", R"([General]
count=2
startdate=01092025
enddate=31082030
0=Microscope
1=Lab Coat
[Microscope]
slide=201.txt
mf=microscope.jpg
crds=7
[Lab Coat]
slide=202.txt
crds=3
)",
        0 },
    { "eduadmin", "www.kestrelshop.example_preface.txt", "Things for the school laboratory.\n", 0 },
    { "eduadmin", "201.txt", "A microscope for pupils, 400 times.\n", 0 },
    { "eduadmin", "202.txt", "A white lab coat, sizes S to XL.\n", 0 },
    { "eduadmin", "microscope.jpg", nullptr, 400 },
};

} // namespace

// Every path this class builds lies below ftpRoot/edu.
EduFiles::EduFiles(std::string ftpRoot) : m_root((fs::path(ftpRoot) / "edu").string())
{
}

std::string EduFiles::folder(const std::string &identifier) const
{
    return (fs::path(m_root) / identifier).string();
}

std::string EduFiles::itemFile(const std::string &identifier, const std::string &title) const
{
    // For identifier "teacher" and title "Cell Biology" this gives ftpRoot/edu/teacher/Cell
    // Biology.ini.
    return (fs::path(m_root) / identifier / (title + ".ini")).string();
}

std::string EduFiles::prefaceFile(const std::string &identifier, const std::string &title) const
{
    return (fs::path(m_root) / identifier / (title + "_preface.txt")).string();
}

std::optional<EduIni> EduFiles::read(EduEntry &entry) const
{
    // The entry's folder field serves as the identifier part of the path.
    const std::string path = itemFile(entry.folder, entry.title);
    std::error_code ec;
    // symlink_status does not follow links, so a symbolic link at the item path counts as no file,
    // just like a missing one; errors land in ec instead of throwing.
    if (!isPlainFileName(entry.folder) || !fs::is_regular_file(fs::symlink_status(path, ec)))
        return std::nullopt;
    EduIni ini = EduIni::parse(readAll(path));
    // Keeps a value only if it is exactly eight digits: "01092025" stays, while "1092025" or
    // "01/09/25" become the empty string.
    const auto date8 = [](const std::string &text) {
        return text.size() == 8 && text.find_first_not_of("0123456789") == std::string::npos ? text
                                                                                             : std::string();
    };
    entry.subject = ini.value("General", "c1");
    entry.klass = ini.value("General", "c2");
    // A price that is no whole number in the authoring window's range counts as free.
    const std::string credits = ini.value("General", "credits");
    // At most six digits, so std::stoi cannot throw or overflow: "10" gives 10, while "", "-5",
    // "2.5" and "1234567" give 0.
    entry.price = !credits.empty() && credits.size() <= 6
            && credits.find_first_not_of("0123456789") == std::string::npos
        ? std::stoi(credits)
        : 0;
    entry.startDate = date8(ini.value("General", "startdate"));
    entry.endDate = date8(ini.value("General", "enddate"));
    // The parsed file is returned so that callers can go on to read the questions and answers.
    return ini;
}

bool EduFiles::writeWhole(const std::string &path, const std::string &bytes)
{
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // The temporary file sits in the target's own folder, so the rename stays on one file system
    // and replaces the file in a single step; a reader sees either the old content or the new one,
    // never half of it.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << bytes;
        out.flush();
        // A failed write removes the temporary file and reports false, leaving any existing file
        // at path untouched; a folder that could not be created shows up here as a failed open.
        if (!out) {
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec)
        fs::remove(temp, ec);
    return !ec;
}

std::string EduFiles::readAll(const std::string &path)
{
    // Binary mode keeps the CR LF line ends as they are; a file that cannot be opened yields an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void EduFiles::seed() const
{
    std::error_code ec;
    fs::create_directories(m_root, ec);
    for (const SeedFile &f : kFiles) {
        const fs::path path = fs::path(m_root) / f.folder / f.name;
        // Files already present are left alone, so edits survive a restart and a second run only
        // restores deleted files; the result of writeWhole is not checked.
        if (fs::exists(path, ec))
            continue;
        writeWhole(path.string(), f.text ? crlf(f.text) : numberedJpeg(f.picture));
    }
}

std::string EduFiles::seedBenchmark(EduStore &store, int questions) const
{
    const std::string title = "Benchmark Test";
    const std::string folder = "teacher";
    // The points add up to 10, as a published test's must.
    char points[32];
    // With 3 questions each gets "3.33333", with 4 each gets "2.5".
    std::snprintf(points, sizeof points, "%.6g", 10.0 / questions);
    std::string general = "[General]\ncount=" + std::to_string(questions)
        + "\nstartdate=01092025\nenddate=31082030\nc1=OTHER\nc2=OTHER\ncredits=0\n";
    std::string sections;
    for (int i = 0; i < questions; ++i) {
        char name[32];
        // Pictures are named bq001.jpg, bq002.jpg and so on; from the thousandth question on, the
        // number has four digits.
        std::snprintf(name, sizeof name, "bq%03d.jpg", i + 1);
        const std::string question = "Benchmark question " + std::to_string(i + 1) + ": which answer is A?";
        general += std::to_string(i) + "=" + question + "\n";
        sections
            += "[" + question + "]\nr1=A\nr2=B\nr3=C\nr4=D\nra=0\npoints=" + points + "\nmf=" + name + "\n";
        // Unlike seed(), this overwrites the pictures on every call.
        writeWhole((fs::path(m_root) / folder / name).string(), numberedJpeg(i + 1, 640, 480));
    }
    // The item file is written after all its pictures, so once read() can find it, every picture
    // it names is already there.
    writeWhole(itemFile(folder, title), crlf(general + sections));
    // The store entry is added only once, so a rerun rewrites the files without duplicating the
    // entry; subject, class and price stay unset until read() fills them in.
    if (!store.entry(folder, title)) {
        EduEntry e;
        e.mode = "test";
        e.folder = folder;
        e.title = title;
        e.owner = "teacher";
        store.addEntry(e);
    }
    return title;
}

} // namespace devsrv
