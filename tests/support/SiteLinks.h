#pragma once
// Checks the links of an exported site: every href, src and background attribute of every
// .html page under a folder, read the way a browser reads it, must name a file of the site; so
// must the value of every <option> of a chooser page (its script opens the chosen value),
// except the placeholder "nothing". Frame sources are src attributes. Outside addresses
// (scheme://..., mailto:, protocol-relative //host) and links within the page (#name) are not
// checked.
//
//   EXPECT_THAT(testsupport::BrokenSiteLinks(site), ::testing::IsEmpty());

#include "support/TempHome.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace testsupport {

// One attribute value that points somewhere, as a browser sees it (character references
// decoded, surrounding white space trimmed).
struct SiteLink
{
    std::filesystem::path Page; // the page holding it
    std::string Attribute;      // "href", "src", "background" or (of an option) "value", lower case
    std::string Value;
};

namespace sitelinks_detail {

inline char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

inline bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

inline void AppendUtf8(std::string& out, std::uint32_t code)
{
    if (code == 0 || code > 0x10FFFF)
        code = 0xFFFD;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Decodes the character references a page writer may put into an attribute: the five named
// ones and numeric ones. Anything else stays as written.
inline std::string DecodeReferences(std::string_view text)
{
    static constexpr std::pair<std::string_view, char> named[] = {
        {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        const std::string_view rest = text.substr(i + 1);
        bool done = false;
        for (const auto& [name, c] : named) {
            if (rest.substr(0, name.size()) == name) {
                out += c;
                i += name.size();
                done = true;
                break;
            }
        }
        if (!done && !rest.empty() && rest[0] == '#') {
            const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
            std::size_t j = hex ? 2 : 1;
            std::uint32_t code = 0;
            const std::size_t digitsStart = j;
            while (j < rest.size() && (hex ? std::isxdigit(static_cast<unsigned char>(rest[j]))
                                           : std::isdigit(static_cast<unsigned char>(rest[j])))) {
                const char d = Lower(rest[j]);
                code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(d <= '9' ? d - '0' : d - 'a' + 10);
                if (code > 0x10FFFF)
                    code = 0x110000;
                ++j;
            }
            if (j > digitsStart) {
                if (j < rest.size() && rest[j] == ';')
                    ++j;
                AppendUtf8(out, code);
                i += j;
                done = true;
            }
        }
        if (!done)
            out += '&';
    }
    return out;
}

inline std::string Trim(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsHtmlSpace(text[begin]))
        ++begin;
    while (end > begin && IsHtmlSpace(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}

inline bool IsLinkAttribute(const std::string& name) { return name == "href" || name == "src" || name == "background"; }

// The value of a chooser entry that opens no page.
inline constexpr std::string_view NoPageOption = "nothing";

// Reads the attributes of one tag body (the text after the tag name up to ">"); tagName is lower
// case.
inline void ReadAttributes(std::string_view tag, const std::string& tagName, const std::filesystem::path& page,
                           std::vector<SiteLink>& links)
{
    std::size_t i = 0;
    while (i < tag.size()) {
        while (i < tag.size() && (IsHtmlSpace(tag[i]) || tag[i] == '/'))
            ++i;
        std::string name;
        while (i < tag.size() && !IsHtmlSpace(tag[i]) && tag[i] != '=' && tag[i] != '/')
            name += Lower(tag[i++]);
        while (i < tag.size() && IsHtmlSpace(tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] != '=')
            continue; // an attribute without a value
        ++i;
        while (i < tag.size() && IsHtmlSpace(tag[i]))
            ++i;
        std::string raw;
        if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
            const char quote = tag[i++];
            const std::size_t close = tag.find(quote, i);
            const std::size_t end = close == std::string_view::npos ? tag.size() : close;
            raw = std::string(tag.substr(i, end - i));
            i = end + 1;
        } else {
            while (i < tag.size() && !IsHtmlSpace(tag[i]))
                raw += tag[i++];
        }
        if (IsLinkAttribute(name)) {
            links.push_back({page, name, Trim(DecodeReferences(raw))});
        } else if (tagName == "option" && name == "value") {
            std::string value = Trim(DecodeReferences(raw));
            if (value != NoPageOption)
                links.push_back({page, name, std::move(value)});
        }
    }
}

inline bool IsPageFile(const std::filesystem::path& file)
{
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), Lower);
    return ext == ".html" || ext == ".htm";
}

inline int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace sitelinks_detail

// The href, src and background values and the option values of one page's text, in page order.
// Comments are skipped.
inline std::vector<SiteLink> LinksOfPageText(std::string_view html, const std::filesystem::path& page = {})
{
    using namespace sitelinks_detail;
    std::vector<SiteLink> links;
    std::size_t i = 0;
    while ((i = html.find('<', i)) != std::string_view::npos) {
        if (html.substr(i, 4) == "<!--") {
            const std::size_t end = html.find("-->", i + 4);
            if (end == std::string_view::npos)
                break;
            i = end + 3;
            continue;
        }
        if (i + 1 >= html.size() || !std::isalpha(static_cast<unsigned char>(html[i + 1]))) {
            ++i;
            continue;
        }
        // The tag runs to the first ">" outside a quoted value.
        std::size_t j = i + 1;
        char quote = 0;
        while (j < html.size() && (quote != 0 || html[j] != '>')) {
            if (quote != 0 && html[j] == quote)
                quote = 0;
            else if (quote == 0 && (html[j] == '"' || html[j] == '\'') && j > 0 &&
                     (html[j - 1] == '=' || IsHtmlSpace(html[j - 1])))
                quote = html[j];
            ++j;
        }
        std::size_t nameEnd = i + 1;
        std::string tagName;
        while (nameEnd < j && !IsHtmlSpace(html[nameEnd]) && html[nameEnd] != '/')
            tagName += Lower(html[nameEnd++]);
        ReadAttributes(html.substr(nameEnd, j - nameEnd), tagName, page, links);
        i = j;
    }
    return links;
}

// True for a value that leaves the site: an address with a scheme followed by "//", a mail
// address, a protocol-relative address, or a link within the page itself.
inline bool IsOutsideAddress(std::string_view value)
{
    using namespace sitelinks_detail;
    if (value.empty())
        return false;
    if (value[0] == '#')
        return true;
    if (value.substr(0, 2) == "//" || value.substr(0, 2) == "\\\\")
        return true;
    std::string lower;
    for (char c : value.substr(0, 7))
        lower += Lower(c);
    if (lower == "mailto:")
        return true;
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(value[0])))
        return false;
    for (std::size_t k = 1; k < colon; ++k) {
        const char c = value[k];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return value.substr(colon + 1, 2) == "//";
}

// The file a local value names, relative to the site folder, as a browser resolves it from
// the page (query and fragment dropped, "%xx" decoded, "\" read as "/"). Empty when it names
// no place inside the site (an absolute path, "..", an empty value).
inline std::filesystem::path LocalTarget(const std::filesystem::path& site, const SiteLink& link)
{
    using namespace sitelinks_detail;
    std::string value;
    for (char c : link.Value)
        if (c != '\t' && c != '\n' && c != '\r') // the address parser drops these anywhere
            value += c == '\\' ? '/' : c;
    value = value.substr(0, value.find_first_of("?#"));
    std::string decoded;
    for (std::size_t k = 0; k < value.size(); ++k) {
        if (value[k] == '%' && k + 2 < value.size() && HexValue(value[k + 1]) >= 0 && HexValue(value[k + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(value[k + 1]) * 16 + HexValue(value[k + 2]));
            k += 2;
        } else {
            decoded += value[k];
        }
    }
    if (decoded.empty() || decoded[0] == '/')
        return {};
    const std::filesystem::path pageFolder = link.Page.parent_path().lexically_relative(site);
    const std::filesystem::path target = (pageFolder / decoded).lexically_normal();
    if (target.empty() || *target.begin() == "..")
        return {};
    return target;
}

// Every link value of every page under the site folder (subfolders too).
inline std::vector<SiteLink> SiteLinksOf(const std::filesystem::path& site)
{
    using namespace sitelinks_detail;
    std::vector<std::filesystem::path> pages;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(site, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && IsPageFile(it->path()))
            pages.push_back(it->path());
    std::sort(pages.begin(), pages.end());
    std::vector<SiteLink> links;
    for (const auto& page : pages) {
        auto found = LinksOfPageText(ReadFileBytes(page), page);
        links.insert(links.end(), found.begin(), found.end());
    }
    return links;
}

// One line per local link that names no file of the site:
// "<page>: <attribute>=\"<value>\"", the page relative to the site folder. Empty when every
// local link resolves.
inline std::vector<std::string> BrokenSiteLinks(const std::filesystem::path& site)
{
    std::vector<std::string> broken;
    for (const auto& link : SiteLinksOf(site)) {
        if (IsOutsideAddress(link.Value))
            continue;
        const std::filesystem::path target = LocalTarget(site, link);
        std::error_code ec;
        const bool found =
            !target.empty() && !target.has_root_path() && std::filesystem::is_regular_file(site / target, ec);
        if (!found)
            broken.push_back(link.Page.lexically_relative(site).generic_string() + ": " + link.Attribute + "=\"" +
                             link.Value + "\"");
    }
    return broken;
}

// How often what occurs in a page's text (occurrences may overlap).
inline std::size_t CountOf(std::string_view text, std::string_view what)
{
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The number of local links of the site, so a test can tell that the check saw any.
inline std::size_t LocalLinkCount(const std::filesystem::path& site)
{
    std::size_t count = 0;
    for (const auto& link : SiteLinksOf(site))
        if (!IsOutsideAddress(link.Value))
            ++count;
    return count;
}

} // namespace testsupport
