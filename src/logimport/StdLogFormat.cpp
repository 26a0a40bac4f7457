/*
 * Splits standard-log lines into TAB-separated fields and recognises the header line. The split
 * makes at most ten cuts, so only a line with exactly ten fields is flagged as broken.
 */
#include "logimport/StdLogFormat.h"

#include "shared/Text.h"

namespace logimport {

LogSplit LogReadEntries(std::string_view line, std::span<std::string> fields)
{
    LogSplit split;
    int count = 0;
    std::string_view rest = line;
    while (count < 10) {
        const std::size_t tab = rest.find('\t');
        if (tab == std::string_view::npos)
            break;
        fields[count++].assign(rest.data(), tab);
        rest.remove_prefix(tab + 1);
    }
    const int cuts = count;
    if (!rest.empty())
        fields[count++].assign(rest.data(), rest.size());
    for (int i = count; i <= 7; ++i)
        fields[i].clear();
    split.fieldCount = count;
    if (count == 10) {
        split.errorLine = true;
        // Count reaches 10 either through nine cuts and a non-empty rest, or through ten cuts with
        // nothing after the tenth TAB; only the first case has error text.
        split.errorText = cuts == 10 ? std::string_view() : rest;
    }
    return split;
}

bool IsStdLogHeader(std::span<const std::string> fields)
{
    return fields[2] == "StdLog" && shared::LeadingNumber(fields[3]) > 1.1;
}

} // namespace logimport
