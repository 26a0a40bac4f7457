/*
 * WeaponRankingsToHTML first recalculates the Ranking view without a weapon filter, to fix each
 * player's base total and the list of weapons with data. For each weapon it then recalculates with
 * that weapon as the filter. It writes "wrank<k>.html" with up to WeaponRankingRows players and
 * each one's share of his own total. Only pages that were written are returned as links. After the
 * loop, the view stays filtered by the last weapon.
 */
#include "site/WeaponRankingPages.h"

#include "shared/NumberFormat.h"
#include "shared/Text.h"
#include "site/HtmlText.h"
#include "site/PlayerPages.h"
#include "views/DisplayHub.h"

#include <algorithm>

namespace site {
namespace {

using shared::Index;

std::string Number(double value) { return shared::PlainNumberText(value); }

// A value as the pages show a two-decimal figure: rounded to two decimals, written plain.
double TwoDecimals(double value) { return shared::LeadingNumber(shared::FormatNumber(value, "0.00")); }

void Recalculate(views::ViewContext& view, shared::Id sortTypeID, shared::Id weaponFilter)
{
    view.Selection.WeaponFilter = weaponFilter;
    view.Collection.SortTypeID = sortTypeID;
    views::DisplayData(view, true, false);
}

} // namespace

// Kills minus suicides with the weapon, summed over the listed rows in 64 bits, as a percentage of
// grandTotal. Kills 30 and suicides 5 against a total of 100 give 25. A total or sum of 0 or less
// gives 0.
double CalcAvWeaponScore(const stats::StatisticsResults& results, const views::DisplayState& display, shared::Id weapon,
                         std::int64_t grandTotal)
{
    std::int64_t sum = 0;
    for (const Index row : display.ListedRows())
        sum += std::int64_t{results.WeaponStats.Get(row, weapon, stats::WeaponStatKind::Kills)} -
               results.WeaponStats.Get(row, weapon, stats::WeaponStatKind::Suicides);
    if (grandTotal <= 0 || sum <= 0)
        return 0;
    return TwoDecimals(100.0 * static_cast<double>(sum) / static_cast<double>(grandTotal));
}

WeaponRankingResult WeaponRankingsToHTML(const store::KVOptions& options, const PageStyle& style,
                                         const std::vector<std::string>& htmlPlayerNames, views::ViewContext& view,
                                         PageWriting& writing)
{
    WeaponRankingResult result;
    store::Collection& collection = view.Collection;
    const shared::Id sortID = style.ExportSortID;
    view.Selection.CurrentView = shared::TableView::Ranking;
    SetCurGameAndCurMap(options, collection, collection, view.Selection);
    Recalculate(view, sortID, 0);
    // With no listed players, no weapon page is written and the result is returned untouched.
    if (view.Display.DisplayCount <= 0)
        return result;

    // Score mode when the export is sorted by Total, else frags mode. Each player's base value
    // with all weapons, and their sum, rounded after each addition.
    const bool scoreMode = collection.TotalTypeID > 0 && sortID == collection.TotalTypeID;
    shared::Id base = scoreMode ? collection.TotalTypeID : shared::TypeOfScoreId::Frags;
    // Indexed by player row 1..PlayerCount; a row outside this vector later counts a total of 0.
    std::vector<std::int64_t> totals(static_cast<std::size_t>(std::max<Index>(collection.PlayerCount, 0) + 2));
    std::int64_t grandTotal = 0;
    // This runs at most twice. If the totals come to 0 and the base is not frags, the base
    // switches to frags and the sums are taken again. A second zero ends the loop, since the base
    // is then frags.
    for (int attempt = 0; attempt < 2; ++attempt) {
        grandTotal = 0;
        for (Index p = 1; p <= collection.PlayerCount; ++p) {
            const double value = view.Results.FragTot.Get(p, base);
            totals[static_cast<std::size_t>(p)] = shared::RoundHalfEven(value);
            grandTotal = shared::RoundHalfEven(static_cast<double>(grandTotal) + value);
        }
        // Nobody scored: the frags stand in for the score.
        if (grandTotal != 0 || base == shared::TypeOfScoreId::Frags)
            break;
        base = shared::TypeOfScoreId::Frags;
    }

    // The weapons with data in the range, taken before the filtered recalculations change them.
    std::vector<shared::Id> weapons;
    // The weapons come from indices 1..ShownWeaponCount, kept only where ShownWeapons has an
    // entry.
    for (Index k = 1; k <= view.Display.ShownWeaponCount; ++k)
        if (static_cast<std::size_t>(k) < view.Display.ShownWeapons.size())
            weapons.push_back(view.Display.ShownWeapons[static_cast<std::size_t>(k)]);

    const std::string& q = style.PageQuote;
    const std::string mode = scoreMode ? "score" : "frags";
    shared::UserInterface& ui = writing.Ui;
    for (std::size_t w = 0; w < weapons.size(); ++w) {
        const shared::Id weapon = weapons[w];
        const std::string weaponName = EscapedNameAt(collection.WeaponNames, weapon);
        Recalculate(view, sortID, weapon);
        const double share = CalcAvWeaponScore(view.Results, view.Display, weapon, grandTotal);
        // The page number is the weapon's position in the list, not its id: the first weapon gets
        // "wrank1.html".
        const std::string pageName = "wrank" + Number(static_cast<double>(w + 1)) + ".html";
        HtmlPage page(options, style, pageName, "Weapon Stats: " + weaponName);

        std::vector<shared::Id> columns;
        std::string header = "<CAPTION><B>Players scored " + Number(share) + "% of their " + mode +
                             " with this weapon</B></CAPTION><TR align=left><TD><B>No.</B></TD><TD><B>Name</B></"
                             "TD><TD><B>" +
                             EscapedNameAt(collection.TypeOfScoreNames, sortID) + "</B></TD>";
        for (const shared::Id t : view.Display.ListedColumns()) {
            // The sort category already leads the row, and categories above Efficiency are left
            // out of the weapon pages.
            if (t == sortID || t > shared::TypeOfScoreId::Efficiency)
                continue;
            columns.push_back(t);
            header += "<TD><B>" + EscapedNameAt(collection.TypeOfScoreNames, t) + "</B></TD>";
        }
        header += scoreMode ? "<TD><B>% of Players Total Score</B></TD>" : "<TD><B>% of Players Total Frags</B></TD>";
        page.Line(header + "</TR>");

        const auto listed = view.Display.ListedRows();
        const Index n = std::min<Index>(WeaponRankingRows, static_cast<Index>(listed.size()));
        for (Index i = 0; i < n; ++i) {
            const Index p = listed[static_cast<std::size_t>(i)];
            std::string line = "<TR align=right><TD>" + Number(static_cast<double>(i + 1)) + ".</TD><TD align=left>";
            const std::string playerPage = PlayerPageName(p);
            const bool linked = options.ExIndvPlayer == 1 && writing.WrittenPages.contains(playerPage);
            if (linked)
                line += "<A HREF=" + q + playerPage + q + " TARGET=" + q + "_top" + q + ">";
            line += NameAt(htmlPlayerNames, p);
            if (linked)
                line += "</A>";
            line += "</TD><TD>" + Number(view.Results.FragTot.Get(p, sortID)) + "</TD>";
            for (const shared::Id t : columns)
                line += "<TD>" + Number(view.Results.FragTot.Get(p, t)) + "</TD>";
            // withWeapon comes from the filtered recalculation, and total from the unfiltered one.
            // withWeapon 15 against a total of 60 gives 15 / 0.6 = 25.
            const double withWeapon = view.Results.FragTot.Get(p, base);
            const std::int64_t total =
                p >= 0 && static_cast<std::size_t>(p) < totals.size() ? totals[static_cast<std::size_t>(p)] : 0;
            if (withWeapon != 0 && total != 0)
                line += "<TD>" + Number(TwoDecimals(withWeapon / (static_cast<double>(total) / 100.0))) + "</TD>";
            else
                line += "<TD>0</TD>";
            page.Line(line + "</TR>");
            ui.Progress(i, n);
            ui.ProcessEvents();
        }
        page.Line("</TABLE></center>");
        // Only a page that was written is linked from the index. A failed page sets Ok to false
        // while the other weapons go on.
        if (page.End("Scores Index", "main.html", writing))
            result.Links.push_back("<a href=" + q + pageName + q + ">" + weaponName + " </a>");
        else
            result.Ok = false;
    }
    ui.Progress(0, 0);
    return result;
}

} // namespace site
