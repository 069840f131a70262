/*
 * Gathers pointers to the description rows of separate tables into one list and runs the per-row
 * check over it. The list is built on first use and kept for the life of the program; it owns no
 * rows, so they must outlive it. Problems are collected across the whole list before the program
 * is stopped, so one run shows them all.
 */
#include "filters/factory/filter_descriptions.h"

#include <cstdio>

#include "filters/core/adjustment_filter_table.h"
#include "filters/core/core_filter_table.h"
#include "filters/film_effects/dilation_filter.h"
#include "filters/film_effects/effect_filter_table.h"
#include "filters/film_effects/film_stock_table.h"
#include "filters/looks/named_colour_look_table.h"
#include "filters/titles/film_title_table.h"

namespace quorin {

const std::vector<const FilterDescription*>& allFilterDescriptions() {
    static const std::vector<const FilterDescription*> rows = [] {
        std::vector<const FilterDescription*> all;
        for (const auto* table : {&core_filters::all(), &adjustment_filters::all(), &effect_filters::all()})
            all.insert(all.end(), table->begin(), table->end());
        // These tables hold looks, so the address taken is that of the description inside each.
        for (const auto* table : {&film_stocks::all(), &film_titles::all(), &named_looks::all()})
            for (const auto* look : *table)
                if (!look->filter.kernel.empty()) all.push_back(&look->filter);  // two uncoded looks name none
        all.push_back(&film_effects_rows::dilation.filter);
        all.push_back(&film_effects_rows::dilationSinglePass.filter);
        return all;
    }();
    return rows;
}

std::vector<std::string> filterDescriptionProblems(const std::vector<const FilterDescription*>& rows) {
    std::vector<std::string> problems;
    for (const auto* row : rows) {
        auto own = descriptionProblems(*row);
        problems.insert(problems.end(), own.begin(), own.end());
    }
    return problems;
}

void requireSoundFilterDescriptions(const std::vector<const FilterDescription*>& rows) {
    auto problems = filterDescriptionProblems(rows);
    if (problems.empty()) return;
    for (const auto& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
    // Counts problems, not rows: one row with three problems prints three lines and is reported as
    // 3.
    descriptionFault(std::to_string(problems.size()) + " problem(s) in the filter tables, listed above");
}

}  // namespace quorin
