#pragma once
// The players of a template site's ranking page (rank0.html), in the order of its rows.

#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> RankingRows(const std::string& page)
{
    static const std::string nameCell = "</td><TD class='celltext'>";
    std::vector<std::string> names;
    for (std::size_t row = page.find("<tr><td>"); row != std::string::npos; row = page.find("<tr><td>", row + 1)) {
        const std::size_t cell = page.find(nameCell, row);
        const std::size_t next = page.find("<tr>", row + 1);
        if (cell == std::string::npos || (next != std::string::npos && cell > next))
            continue;
        const std::size_t start = cell + nameCell.size();
        names.push_back(page.substr(start, page.find("</td>", start) - start));
    }
    return names;
}

} // namespace testsupport
