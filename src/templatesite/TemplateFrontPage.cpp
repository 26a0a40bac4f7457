/*
 * Builds the entry page inside its own template pair: one table row per index entry, then a legend
 * link row when the legend is exported, and returns the result of the frame's end call.
 */
#include "templatesite/TemplateFrontPage.h"

#include "templatesite/TemplateExport.h"

#include <string>

namespace templatesite {

namespace {
constexpr int FrontPageKind = 10;
} // namespace

bool WriteFrontPage(TemplateSiteRun& run)
{
    TemplateFrame& frame = run.Frame;
    const bool legend = run.Switches.ExLegend == 1;

    frame.LoadTemplate(FrontPageKind);
    frame.BeginTemplatePage(std::string(FrontPageName));
    frame.Line("<table width=75%>");
    for (const ExportIndexRow& row : run.ExportIndexTable) {
        std::string cell = "<tr><td valign='top' class='category'>";
        // A section whose file this run did not write keeps its title as plain text, so the page
        // never links a file that is not there.
        if (run.PageWritten(row.File))
            cell += "<a href='" + row.File + "'>" + row.Title + "</a>";
        else
            cell += row.Title;
        cell += "</td>";
        frame.Line(cell);
        if (legend)
            frame.Line("<td class='explanation'>" + row.Description + "</td>");
        frame.Line("</tr><tr><td>&nbsp;</td></tr>");
    }
    if (legend)
        frame.Line("<tr><td valign='top' class='category'><a href='" + std::string(LegendPageName) +
                   "'>Legend</a></td></tr>");
    frame.Line("</table>");
    return frame.EndTemplatePage();
}

} // namespace templatesite
