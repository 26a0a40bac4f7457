/*
 * Builds the text before and after an exported page's table as two strings, each line ended with
 * CR LF by Line. Every option or argument text placed into the page passes through
 * site::EscapeHtml, and Attribute adds the double quotes around attribute values. StartHTMLPage
 * ends inside an open centred TABLE, and the caller's rows go between the two strings.
 */
#include "views/HtmlPageFrame.h"

#include "site/HtmlText.h"

#include <ctime>

namespace views {

namespace {

constexpr std::string_view Eol = "\r\n";

void Line(std::string& out, std::string_view text)
{
    out += text;
    out += Eol;
}

std::string Attribute(std::string_view text)
{
    return "\"" + site::EscapeHtml(text) + "\"";
}

} // namespace

std::string StartHTMLPage(const store::KVOptions& options, std::string_view pageTitle)
{
    std::string out;
    Line(out, "<HTML>");
    Line(out, "<HEAD>");
    Line(out, "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
    Line(out, "<STYLE TYPE=\"text/css\">");
    Line(out, "BODY, TD { font-family: " + site::EscapeHtml(options.GenFont) + "; font-size: " +
                  site::EscapeHtml(options.GenFontSize) + "pt; }");
    Line(out, "</STYLE>");
    Line(out, "<TITLE>" + site::EscapeHtml(pageTitle) + "</TITLE>");
    Line(out, "</HEAD>");
    Line(out, "<BODY>");
    Line(out, "<center>");
    // The logo and headings appear only for non-empty values; with all of them empty, only the
    // break line follows the opening center.
    if (!options.TopLogo.empty())
        Line(out, "<IMG SRC=" + Attribute(options.TopLogo) + ">");
    if (!options.TopText.empty())
        Line(out, "<H1>" + site::EscapeHtml(options.TopText) + "</H1>");
    if (!pageTitle.empty())
        Line(out, "<H2>" + site::EscapeHtml(pageTitle) + "</H2>");
    Line(out, "<br><br><br></center>");
    Line(out, "<center><TABLE BORDER=1 cellpadding=3 cellspacing=1 align=middle>");
    return out;
}

std::string EndHTMLPage(const store::KVOptions& options, std::string_view linkText, std::string_view link)
{
    std::string out;
    if (!linkText.empty())
        Line(out, "<center><A HREF=" + Attribute(link) + ">" + site::EscapeHtml(linkText) + "</A></center>");
    if (!options.BotLogo.empty())
        Line(out, "<center><IMG SRC=" + Attribute(options.BotLogo) + "></center>");
    Line(out, "<center><A HREF=\"legend.html\" target=\"_top\">Legend</A></center>");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r is the POSIX reentrant form: it fills this local tm rather than a shared static
    // one.
    localtime_r(&now, &local);
    // 16 bytes hold "MM-DD-YYYY" or "HH:MM:SS" with the terminating null.
    char date[16] = {};
    char time[16] = {};
    std::strftime(date, sizeof date, "%m-%d-%Y", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    Line(out, std::string("<center>Page created on ") + date + " at " + time + "</center>");
    Line(out, "<center><A HREF=\"main.html\" target=\"_top\">Back To Main</A></center>");
    Line(out, "</center></BODY></HTML>");
    return out;
}

} // namespace views
