// korvalo-sitecheck FOLDER: checks that every local link and image of an exported site names a
// file of the site. Lists each broken one as "<page>: <attribute>="<value>"" and ends with 1
// when there is any, 0 when every link resolves, 2 when the folder cannot be checked or holds
// no page (a wrong folder must not pass as a good site).

#include "support/SiteLinks.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        std::cerr << "Usage: korvalo-sitecheck FOLDER\n"
                     "Lists every local link or image of the site's pages that names no file of the site.\n";
        return 2;
    }
    const std::filesystem::path site = argv[1];
    std::error_code error;
    if (!std::filesystem::is_directory(site, error)) {
        std::cerr << "korvalo-sitecheck: " << site.string() << " is not a folder.\n";
        return 2;
    }
    std::size_t pages = 0;
    for (std::filesystem::recursive_directory_iterator it(site, error), end; !error && it != end; it.increment(error))
        pages += it->is_regular_file() && testsupport::sitelinks_detail::IsPageFile(it->path());
    if (pages == 0) {
        std::cerr << "korvalo-sitecheck: " << site.string() << " holds no page.\n";
        return 2;
    }
    const auto broken = testsupport::BrokenSiteLinks(site);
    for (const auto& line : broken)
        std::cout << line << '\n';
    const std::size_t links = testsupport::LocalLinkCount(site);
    if (broken.empty()) {
        std::cout << "All " << links << " local links of " << pages << " pages resolve.\n";
        return 0;
    }
    std::cout << broken.size() << " of " << links << " local links of " << pages << " pages are broken.\n";
    return 1;
}
