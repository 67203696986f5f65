#include "tool/formats/import_report.h"

#include "tool/text/number_text.h"

std::vector<std::string> ImportReportLines(const ImportReport& report, bool written)
{
    std::vector<std::string> lines;
    lines.push_back("Entries read: " + std::to_string(report.read));
    lines.push_back("Entries written: " + std::to_string(written ? report.written : 0) +
                    (written ? "" : " (nothing was written)"));
    lines.push_back("Texts split: " + std::to_string(report.splitTexts));
    lines.push_back(std::string(written ? "Characters replaced with \"?\": "
                                        : "Characters Windows-1252 cannot hold: ") +
                    std::to_string(report.replaced));
    for (const std::string& line : report.unstorable)
        lines.push_back("  " + line);
    lines.push_back("Zones not found (kept in UTC): " +
                    std::to_string(report.zonesNotFound.size()));
    for (const auto& [zone, count] : report.zonesNotFound)
        lines.push_back("  " + zone + ": " +
                        CountOf(static_cast<std::int64_t>(count), "entry", "entries"));
    lines.push_back("Entries skipped: " + std::to_string(report.skipped.size()));
    for (const std::string& line : report.skipped)
        lines.push_back("  " + line);
    return lines;
}
