/*
 * Handles the clip-upload commands, dispatching on the command prefix. registerClip requires a
 * signed-in validated account, a known section and an ASF file already in the upload folder, then
 * queues the clip in ClipStore. pendingClips lists that queue to administrators. approve registers
 * the file with Streams first and only then records it in ClipStore as a catalogue title. Every
 * failure is an answer body that names the reason.
 */
#include "ClipCommands.h"

#include "AccountChecks.h"
#include "ClipStore.h"
#include "CommandText.h"
#include "Streams.h"
#include "UploadNames.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace devsrv {

namespace {

namespace fs = std::filesystem;

// The client shows "communication error..." for every answer but "ok"; these
// say why in the request log and to the tests.
const std::string kBadName = "invalid clip name...";
const std::string kUnknownSection = "unknown section...";
const std::string kFileMissing = "the clip file was not received...";
const std::string kNotAsf = "the clip is not a Windows Media file...";
const std::string kNoSuchClip = "no such clip...";
const std::string kTitleTaken = "a title with this name already exists...";

// The upload window's and the approval window's forbidden characters, and
// what keeps the name usable in a file name.
bool acceptableName(const std::string &name)
{
    // Beyond being a plain file name, the name may contain none of ",^|&%". "|" and "^" separate
    // the fields of these commands and of the pending list.
    return isPlainFileName(name) && name.find_first_of(",^|&%") == std::string::npos;
}

// An ASF file begins with the Header Object's GUID.
bool looksLikeAsf(const fs::path &file)
{
    static const unsigned char kHeaderGuid[16]
        = { 0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C };
    // Compares the first 16 bytes with the table; a shorter or unreadable file fails.
    std::ifstream in(file, std::ios::binary);
    char head[16] = {};
    in.read(head, sizeof head);
    return in.gcount() == 16 && std::equal(head, head + 16, reinterpret_cast<const char *>(kHeaderGuid));
}

bool regularFile(const fs::path &path)
{
    std::error_code ec;
    // symlink_status does not follow links, so a symlink in the upload folder counts as missing;
    // an error also gives false.
    return fs::is_regular_file(fs::symlink_status(path, ec));
}

std::string lines(const std::vector<std::string> &entries)
{
    std::string out;
    for (const std::string &e : entries)
        out += (out.empty() ? "" : "\r\n") + e;
    return out;
}

} // namespace

ClipCommands::ClipCommands(Store &store, ClipStore &clips, Streams &streams, std::string ftpRoot)
    : m_store(store), m_clips(clips), m_streams(streams), m_ftpRoot(std::move(ftpRoot))
{
}

std::string ClipCommands::uploadName(const std::string &user, const std::string &clip)
{
    return user + "_" + clip + ".asf";
}

std::string ClipCommands::uploadFolder() const
{
    return (fs::path(m_ftpRoot) / "clips" / "uploads").string();
}

std::optional<Answer> ClipCommands::handle(const std::string &text, const RequestInfo &info)
{
    // "advs" must match the whole text. The others are prefixes whose rest, after the four
    // letters, carries the fields.
    if (text == "advs")
        return sections();
    if (startsWith(text, "advo"))
        return registerClip(text.substr(4), info);
    if (startsWith(text, "advc"))
        return pendingClips(text.substr(4));
    if (startsWith(text, "advg"))
        return approve(text.substr(4), info);
    return std::nullopt;
}

Answer ClipCommands::sections()
{
    Answer a;
    a.code = "advs";
    a.logText = "advs";
    a.body = lines(m_clips.sections());
    return a;
}

Answer ClipCommands::registerClip(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    // user "|" password "|" clip name "|" section
    Account account;
    const auto fields = signedInRest(m_store, "advo", rest, kDenied, a, account);
    if (!fields)
        return a;
    // The upload window is offered to validated accounts only.
    if (!account.validated) {
        a.body = kDenied;
        return a;
    }
    // The last "|" splits clip name from section: "Lesson1|Science" gives clip "Lesson1" and
    // section "Science". Without any "|" both are empty.
    const std::size_t bar = fields->rfind('|');
    const std::string clip = bar == std::string::npos ? std::string() : fields->substr(0, bar);
    const std::string section = bar == std::string::npos ? std::string() : fields->substr(bar + 1);
    // The account name is checked too, because it becomes part of the file name.
    if (!acceptableName(clip) || !isPlainFileName(account.name)) {
        a.body = kBadName;
        return a;
    }
    const auto offered = m_clips.sections();
    if (std::find(offered.begin(), offered.end(), section) == offered.end()) {
        a.body = kUnknownSection;
        return a;
    }
    // For account "alice" and clip "Lesson1" this is ftpRoot/clips/uploads/alice_Lesson1.asf.
    const std::string file = uploadName(account.name, clip);
    const fs::path path = fs::path(uploadFolder()) / file;
    if (!regularFile(path)) {
        a.body = kFileMissing;
        return a;
    }
    if (!looksLikeAsf(path)) {
        a.body = kNotAsf;
        return a;
    }
    UploadedClip c;
    c.uploader = account.name;
    c.name = clip;
    c.section = section;
    c.file = file;
    c.uploaded = info.now;
    // Registering the same name again replaces the uploader's earlier unapproved entry.
    m_clips.addPending(c);
    a.body = "ok";
    return a;
}

Answer ClipCommands::pendingClips(const std::string &rest)
{
    Answer a;
    a.code = "advc";
    a.logText = "advc" + rest;
    // user "|" password, administrators only
    auto fields = splitCredentials(rest);
    // The password sits after "advc", hence the offset of 4 into the logged text.
    if (fields)
        a.logText = maskRange(a.logText, 4 + fields->passwordOffset, fields->password.size());
    Account account;
    if (!fields || authenticate(m_store, fields->user, fields->password, account) != Auth::Ok
        || account.role != 'A') {
        a.body = kDenied;
        return a;
    }
    std::vector<std::string> entries;
    for (const UploadedClip &c : m_clips.pending())
        entries.push_back(c.uploader + "^" + c.name + "^" + c.section);
    a.body = lines(entries);
    return a;
}

Answer ClipCommands::approve(const std::string &rest, const RequestInfo &info)
{
    Answer a;
    // user "|" password "|" pending line (uploader "^" clip "^" section) "|" clip name "|" section
    Account account;
    const auto fields = signedInRest(m_store, "advg", rest, kDenied, a, account);
    if (!fields || account.role != 'A') {
        a.body = kDenied;
        return a;
    }
    const std::vector<std::string> parts = split(*fields, '|');
    // There must be exactly three fields: the pending line, the new title and its category. The
    // category is checked only as a name, not against the sections.
    if (parts.size() != 3) {
        a.body = kNoSuchClip;
        return a;
    }
    const std::vector<std::string> line = split(parts[0], '^');
    const std::string &title = parts[1];
    const std::string &category = parts[2];
    if (!acceptableName(title) || !acceptableName(category)) {
        a.body = kBadName;
        return a;
    }
    UploadedClip waiting;
    bool found = false;
    // The first two "^" parts pick the clip by uploader and name. If several matched, the last in
    // id order would be kept.
    if (line.size() >= 2)
        for (const UploadedClip &c : m_clips.pending())
            if (c.uploader == line[0] && c.name == line[1]) {
                waiting = c;
                found = true;
            }
    const fs::path file = fs::path(uploadFolder()) / waiting.file;
    // Without a match waiting.file is empty, but !found decides before the path matters.
    if (!found || !regularFile(file)) {
        a.body = kNoSuchClip;
        return a;
    }
    // The stream server must be able to play it before it is listed.
    std::string why;
    // The slug comes from the clip's id, "upload-7" for id 7, the same slug ClipStore::approve
    // stores with the title.
    if (!m_streams.addTitleFile(ClipStore::slugFor(waiting.id), file.string(), why)) {
        a.body = kNotAsf;
        return a;
    }
    UploadedClip approved;
    // NoSuchClip and TitleTaken come from checks made inside ClipStore's transaction.
    switch (m_clips.approve(waiting.id, title, category, account.name, info.now, approved)) {
    case Approval::Approved:
        a.body = "ok";
        break;
    case Approval::NoSuchClip:
        a.body = kNoSuchClip;
        break;
    case Approval::TitleTaken:
        a.body = kTitleTaken;
        break;
    }
    return a;
}

} // namespace devsrv
