/*
 * Builds the remote control's page as bytes in three parts: head() and tail() are fixed markup,
 * and body() writes one link per command word and one per channel caption, each href starting with
 * the escaped PIN. Every text from outside the code goes through escapeText, and link text also
 * goes through escapeLink first, so the page's ISO-8859-1 declaration holds. Labels are translated
 * with GetLang before they are escaped. lines() and commandLine() end every line with CR LF.
 */
#include "RemotePage.h"

#include "app/Catalogue.h"
#include "tv/Playback.h"

namespace {

// The page's line ending, added after every line by lines(), commandLine() and body().
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QByteArray kIndent = QByteArrayLiteral("        ");

// Each text is followed by CR LF, so an empty string gives a bare CR LF, which head() uses for its
// blank line.
QByteArray lines(std::initializer_list<const char *> texts)
{
    QByteArray out;
    for (const char *text : texts)
        out += QByteArray(text) + kLineEnd;
    return out;
}

// The translation is escaped after GetLang, so a translated label holding "<" or letters outside
// Latin-1 still shows as text.
QByteArray label(const char *english)
{
    return RemotePage::escapeText(GetLang(QString::fromLatin1(english)));
}

// One "<p class="style2"><a href="PIN_word">label</a></p>" line of the command block.
QByteArray commandLine(const QByteArray &pin, const char *word, const QByteArray &text)
{
    // With PIN "1234" and word "volu" the href is "1234_volu", which RemoteRequest::interpret
    // splits into the PIN, the "_" and a command word.
    return kIndent + "<p class=\"style2\"><a href=\"" + pin + '_' + word + "\">" + text + "</a></p>"
        + kLineEnd;
}

} // namespace

QByteArray RemotePage::escapeText(const QString &text)
{
    QByteArray out;
    // One byte per UTF-16 unit is only a starting size; references make the output longer.
    out.reserve(text.size());
    // By code point: a character outside the first plane is one reference,
    // not two halves that no browser can show.
    for (const char32_t c : text.toUcs4()) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            // Control characters and anything past Latin-1 become decimal references: a tab gives
            // "&#9;", "€" (0x20AC) gives "&#8364;", while "é" (0xE9) stays one byte.
            if (c < 0x20 || c > 0xff)
                out += "&#" + QByteArray::number(uint(c)) + ';';
            else
                out += char(c);
        }
    }
    return out;
}

QByteArray RemotePage::escapeLink(const QString &text)
{
    QString safe;
    safe.reserve(text.size());
    // Walks UTF-16 units; only the ASCII "%", "?" and "#" are replaced, so surrogate pairs reach
    // escapeText intact and are joined there.
    for (const QChar c : text) {
        // "%" is encoded too, or a caption holding "%41" would come back as "A" once the server
        // decodes the path; "News?" becomes "News%3F" and returns as "News?".
        if (c == u'%' || c == u'?' || c == u'#')
            safe += QString::fromLatin1(QByteArray(1, char(c.unicode())).toPercentEncoding());
        else
            safe += c;
    }
    return escapeText(safe);
}

QByteArray RemotePage::head()
{
    return lines({
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"",
        "\"http://www.w3.org/TR/html4/loose.dtd\">",
        "<html>",
        "<head>",
        "<title>KTV Client</title>",
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">",
        "<style type=\"text/css\">",
        "<!--",
        "body,td,th {",
        "\tcolor: #FFFFFF;",
        "}",
        "body {",
        "\tbackground-color: #000000;",
        "}",
        ".style2 {font-size: small}",
        ".style3 {font-size: x-small}",
        "a:link {",
        "\tcolor: #FFFFFF;",
        "}",
        "a:visited {",
        "\tcolor: #FFFFFF;",
        "}",
        "a:active {",
        "\tcolor: #FFFFFF;",
        "}",
        "-->",
        "</style></head>",
        "",
        "<body>",
        "<div align=\"center\">",
        "  <table width=\"192\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">",
        "    <!--DWLayoutDefaultTable-->",
        "    <tr>",
        "      <td width=\"11\" height=\"180\">&nbsp;</td>",
        "      <td width=\"181\" valign=\"top\"><div align=\"center\">",
    });
}

QByteArray RemotePage::body(const QString &pin, const QStringList &captions)
{
    // The PIN comes from the settings file, so it is escaped like a caption; four digits pass
    // unchanged.
    const QByteArray p = escapeLink(pin);
    QByteArray out;
    // The heading's anchor is left open, as the page always had it.
    out += kIndent + "<p class=\"style2\"><a href=\"" + p + "\"><strong>" + label("Kestrel TV Remote")
        + "</strong></p>" + kLineEnd;
    // Every word written here is in RemoteRequest::commandWords().
    out += commandLine(p, "volu", label("volume") + " +");
    // The three channel-step links share one line; "&lt;" and "&gt;" are written already escaped,
    // so only the labels go through escaping.
    out += kIndent + "<p class=\"style2\"><a href=\"" + p + "_chap\">&lt;" + label("channel")
        + "</a> <a href=\"" + p + "_mute\">" + label("mute") + "</a> <a href=\"" + p + "_chan\">"
        + label("channel") + "&gt;</a> </p>" + kLineEnd;
    out += commandLine(p, "vold", label("volume") + " -");
    out += commandLine(p, "flsc", label("full screen"));
    out += commandLine(p, "mini", label("minimize app"));
    out += commandLine(p, "sdpc", label("shutdown PC"));
    out += commandLine(p, "recp", label("start recording"));
    out += commandLine(p, "recs", label("opreste inregistrarea"));
    out += kIndent + "<br></br>" + kLineEnd;
    // Caption links have no indent and no "_": the href is the PIN followed directly by the
    // caption, so interpret treats the rest as a caption to find.
    for (const QString &caption : captions)
        out += "<p class=\"style2\"><a href=\"" + p + escapeLink(caption) + "\">" + escapeText(caption)
            + "</a></p>" + kLineEnd;
    return out;
}

QByteArray RemotePage::tail()
{
    // The maker's site and copyright line, as the external player's playlist names them.
    const QByteArray link = "         <p class=\"style3\"><a href=\"" + escapeText(Playback::kHomePage)
        + "\">" + escapeText(Playback::kCopyright) + "</a></p>    " + kLineEnd;
    // The blank line and the maker's link close the centred column before the table and document
    // end.
    return lines({ "         <br></br>" }) + link
        + lines({ "      </div></td>", "    </tr>", "  </table>", "</div>", "</body>", "</html>" });
}

QByteArray RemotePage::loopbackAnswer()
{
    // Only a style block: no body, so the browser shows an empty black page.
    return lines({ "<style type=\"text/css\">", "<!--", "body {", "\tbackground-color: #000000;", "}", "-->",
        "</style>" });
}
