/*
 * Writes the legend page inside template pair 11: ten fixed category explanations, one row per
 * stored formula spelled out from its elements, and a closing general comment row. FormularToText
 * turns a formula id into text by walking the shared element list in order, and PieceOfElement
 * renders one element according to its type. Score type, weapon and formula names are escaped for
 * HTML; the fixed texts are already markup and are written unchanged.
 */
#include "templatesite/TemplateLegend.h"

#include "site/HtmlText.h"
#include "templatesite/TemplateExport.h"
#include "templatesite/TemplateFrontPage.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>

namespace templatesite {

namespace {

constexpr int LegendKind = 11;

// One fixed row: the category cell and one or more explanation lines, each written as its own page
// line.
struct LegendEntry
{
    std::string_view Category;
    std::initializer_list<std::string_view> Explanation;
};

// ElementContent is read as a score type, a number, an operator index, a weapon index or a bracket
// flag, depending on ElementType. An operator index outside OperatorSymbols gives empty text, and
// an element type not listed here also gives empty text.
std::string PieceOfElement(const store::Collection& collection, const store::FormularElement& element)
{
    const std::int32_t n = element.ElementContent;
    switch (static_cast<shared::ElementType>(element.ElementType)) {
    case shared::ElementType::TypeOfScore: return site::EscapedNameAt(collection.TypeOfScoreNames, n);
    case shared::ElementType::Value: return std::to_string(n);
    case shared::ElementType::Operator:
        return n >= 0 && static_cast<std::size_t>(n) < shared::OperatorSymbols.size()
                   ? std::string(shared::OperatorSymbols[static_cast<std::size_t>(n)])
                   : std::string();
    // Weapon elements put the statistic before the escaped weapon name, e.g. "Kills with " and
    // then the name.
    case shared::ElementType::WeaponKills: return "Kills with " + site::EscapedNameAt(collection.WeaponNames, n);
    case shared::ElementType::WeaponSuicides: return "Suicides with " + site::EscapedNameAt(collection.WeaponNames, n);
    case shared::ElementType::WeaponDeaths: return "Deaths with " + site::EscapedNameAt(collection.WeaponNames, n);
    case shared::ElementType::WeaponFrags: return "Frags with " + site::EscapedNameAt(collection.WeaponNames, n);
    // Content 1 opens a bracket; any other value closes one.
    case shared::ElementType::Bracket: return n == 1 ? "(" : ")";
    }
    return {};
}

// The ten fixed entries, as the page has always explained the scores.
const std::array<LegendEntry, 10>& FixedEntries()
{
    // Built once on the first call and reused on every later one; the Skill entry has four
    // explanation lines, and every other entry has one.
    static const std::array<LegendEntry, 10> entries{{
        {"<TD class='category' valign='top'>Kills</TD>",
         {"<TD class='explanation'>How many times a player has killed another player.</TD>"}},
        {"<TD class='category' valign='top'>Deaths</TD>",
         {"<TD class='explanation'>How many times a player has been killed by another player.</TD>"}},
        {"<TD class='category' valign='top'>Suicides</TD>",
         {"<TD class='explanation'>How many times a player has killed himself, either with a weapon or by falling, "
          "being squished, etc.</TD>"}},
        {"<TD class='category' valign='top'>Frags</TD>",
         {"<TD class='explanation'>Kills of a player minus his suicides.</TD>"}},
        {"<TD class='category' valign='top'>Efficiency</TD>",
         {"<TD class='explanation'>The frags of a player divided by the number of his deaths and suicides.</TD>"}},
        {"<TD class='category' valign='top'>Skill</td>",
         {"<td class='explanation'>Every player starts with a skill set to 1500. Each time the player kills another "
          "player something is added to his score. The amount that is added to his skill is subtracted from the "
          "targets skill (zero-sum-system). The higher the difference of skill between the killer and target is the "
          "less skill is added to the killers skill.",
          "If a scores occurs which does not involve a target (like suicides) the skill is deducted from the person "
          "scoring, divided by the number of players currently playing and this fraction is added to the other "
          "players' score.",
          "Thus you receive more skill for killing a player with a high skill then for a player with a low skill. A "
          "skill stabilises after a certain number of kills (ca. 500), unless the player improves his game play. The "
          "formular is nearly the same as used for chess ranking. If you are interested read the various sites "
          "existing, explaining it in detail or read the help file of Korvalo, where you find the exact formula.",
          "People have written books on it, and these shall not be repeated here. Do not e-mail me for "
          "explanations.</td>"}},
        {"<TD class='category' valign='top'>Rel. Frags</TD>",
         {"<TD class='explanation'>Add up all frags of a map and divide that total by the number of players on that "
          "map (=x). Then divide the individual players frags by x. If the player scored 1 the player scored the "
          "average frag score of players on that map. Above 1 the player had a better score. Below 1 the player "
          "scored worst.</TD>"}},
        {"<TD class='category' valign='top'>Rank</TD>",
         {"<TD class='explanation'>Is equal to a players kills minus his deaths and suicides.</TD>"}},
        {"<TD class='category' valign='top'>FPH</TD>",
         {"<TD class='explanation'>Frags per hour. Frags of a player divided by the time he played.</TD>"}},
        {"<TD class='category' valign='top'>Maps Played</TD>",
         {"<TD class='explanation'>How many maps a player played.</TD>"}},
    }};
    return entries;
}

// Written as a single page line in the last row, after the formula rows.
constexpr std::string_view GeneralComment =
    "<TD class='explanation'>Each of these calculations have advantages and disadvantages. There is no formula in the "
    "world which can take care of all aspects of a player. But Skill, Rel. Frags and Efficiency do show independent "
    "of the amount a player plays how well a player scores. Please do not e-mail about liking or not liking one of "
    "these calculations. I am aware of their deficiencies. If you have an idea for a great formula then mail. But "
    "keep in mind which data is available.</TD>";

} // namespace

// Elements of every formula share one list used from slot 1; only those whose FormularID matches
// are taken, in list order. Each piece is preceded by a space, so three matching elements give a
// text that begins with a space and holds three pieces, and no match gives an empty string.
std::string FormularToText(const store::Collection& collection, shared::Id formularId)
{
    std::string text;
    // Bounded by the last slot as well as the count, so a count larger than the list stops at its
    // end.
    const auto top = std::min<shared::Index>(collection.FormularElementCount,
                                             static_cast<shared::Index>(collection.FormularElements.size()) - 1);
    for (shared::Index e = 1; e <= top; ++e) {
        const store::FormularElement& element = collection.FormularElements[static_cast<std::size_t>(e)];
        if (element.FormularID != formularId)
            continue;
        text += ' ';
        text += PieceOfElement(collection, element);
    }
    return text;
}

bool WriteLegendPage(TemplateSiteRun& run)
{
    TemplateFrame& frame = run.Frame;
    const store::Collection& collection = run.Collection();

    // Loading pair 11 replaces whatever pair the frame held before.
    frame.LoadTemplate(LegendKind);
    frame.BeginTemplatePage(std::string(LegendPageName));
    frame.Line("<TABLE cellpadding=3 cellspacing=5>");
    for (const LegendEntry& entry : FixedEntries()) {
        frame.Line("<TR>");
        frame.Line(entry.Category);
        for (const std::string_view line : entry.Explanation)
            frame.Line(line);
        frame.Line("</TR>");
    }

    // Names and ids are both used from slot 1, so the count stops at the shorter list: a count of
    // 5 with four name entries (slots 1 to 3) writes three formulas.
    const auto formulas = std::min<shared::Index>({collection.FormularCount,
                                                   static_cast<shared::Index>(collection.FormularNames.size()) - 1,
                                                   static_cast<shared::Index>(collection.FormularIDs.size()) - 1});
    for (shared::Index f = 1; f <= formulas; ++f) {
        const auto slot = static_cast<std::size_t>(f);
        frame.Line("<TR>");
        frame.Line("<TD class='category' valign='top'>" + site::EscapeHtml(collection.FormularNames[slot]) + "</TD>");
        frame.Line("<TD class='explanation'>");
        // The whole formula text is one line between the explanation cell's opening and closing
        // lines.
        frame.Line(FormularToText(collection, collection.FormularIDs[slot]));
        frame.Line("</td>");
        frame.Line("</tr>");
    }

    frame.Line("<TR>");
    frame.Line("<TD class='category' valign='top'>General Comment</TD>");
    frame.Line(GeneralComment);
    frame.Line("</TR>");
    frame.Line("</table>");
    // False when the page could not be written.
    return frame.EndTemplatePage();
}

} // namespace templatesite
