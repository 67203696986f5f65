#include "tool/backup/check_in_folder.h"

#include <system_error>

CheckReport CheckDiaryIn(const std::filesystem::path& folder, const std::atomic<bool>* stop)
{
    // The check reads the current folder; the tool has nothing else open there.
    std::error_code error;
    const std::filesystem::path previous = std::filesystem::current_path(error);
    CheckReport report;
    if (!error)
        std::filesystem::current_path(folder, error);
    if (error) {
        report.error = folder.string() + ": cannot check the diary there (" + error.message() + ")";
        return report;
    }
    report = CheckDiary({}, stop);
    std::filesystem::current_path(previous, error);
    if (error && report.error.empty())
        report.error = previous.string() + ": cannot return there (" + error.message() + ")";
    return report;
}
