#include "desk/move_work.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "desk/store_access.h"
#include "tool/entries/store_session.h"
#include "tool/formats/diary_export.h"
#include "tool/formats/import_report.h"
#include "tool/formats/import_source.h"
#include "tool/formats/import_text.h"
#include "tool/formats/new_diary.h"

namespace {

struct ImportCancelled {};

// Hands every entry on to the new diary, counting them for the window and
// stopping the reader when the user cancels.
class CountingSink : public EntrySink {
public:
    CountingSink(EntrySink& into, JobProgress& shown) : target(into), progress(shown) {}
    void Take(SourceEntry& entry) override
    {
        if (progress.Cancelled())
            throw ImportCancelled{};
        target.Take(entry);
        ++taken;
        // A few times a second: the window's queue is not flooded.
        const auto now = std::chrono::steady_clock::now();
        if (now - lastShown >= std::chrono::milliseconds(100)) {
            lastShown = now;
            progress.StepsDone(taken);
        }
    }
    void Skip(const std::string& why) override { target.Skip(why); }
    void ZoneNotFound(const std::string& zone) override { target.ZoneNotFound(zone); }
    void SourceIsNewestFirst() override { target.SourceIsNewestFirst(); }

private:
    EntrySink& target;
    JobProgress& progress;
    std::int64_t taken = 0;
    std::chrono::steady_clock::time_point lastShown{};
};

JobResult Failed(std::string why)
{
    JobResult result;
    result.lines.push_back(std::move(why));
    return result;
}

}  // namespace

JobResult RunImportJob(const ImportJob& job, JobProgress& progress)
{
    const ImportFormat* format = FindImportFormat(job.format);
    if (!format)
        return Failed("Choose the format of the file to import.");
    if (job.source.empty())
        return Failed("Choose the file or folder to import.");
    if (job.into.empty())
        return Failed("Choose the folder of the new diary.");
    ImportOptions options;
    for (const std::string& given : job.moodValues) {
        if (std::string why = ReadMoodValue(given, options.moods); !why.empty())
            return Failed(why);
    }
    NewDiary diary(job.into, job.replaceUnstorable);
    if (std::string why = diary.Open(); !why.empty())
        return Failed(why);
    if (job.withThisDiary) {
        std::error_code error;
        const std::string here = std::filesystem::current_path(error).string();
        if (std::string why = diary.Merge(here); !why.empty())
            return Failed(why);
    }
    CountingSink counted(diary, progress);
    std::string why;
    try {
        why = format->read(job.source, options, counted);
    } catch (const ImportCancelled&) {
        JobResult result;  // the new diary's staging goes with `diary`
        result.cancelled = true;
        result.lines.push_back("The import was cancelled: nothing was written.");
        return result;
    }
    if (!why.empty())
        return Failed(why + ": nothing was written");
    why = diary.Finish();
    JobResult result;
    result.lines = ImportReportLines(diary.Report(), why.empty());
    if (!why.empty())
        result.lines.push_back(why);
    result.succeeded = why.empty();
    return result;
}

JobResult RunExportJob(const ExportJob& job, JobProgress&)
{
    const ExportFormat* format = FindExportFormat(job.format);
    if (!format)
        return Failed("Choose the format to export to.");
    if (job.output.empty())
        return Failed("Choose the file to write.");
    const StoreSession store;
    if (std::string why = OpenStoreHere(); !why.empty())
        return Failed(why);
    if (std::string why = ExportDiary(*format, job.output); !why.empty())
        return Failed(why);
    JobResult result;
    result.succeeded = true;
    result.lines.push_back("Exported the diary as " + job.format + " to " + job.output + ".");
    return result;
}

std::vector<std::string> ImportFormatChoices()
{
    std::vector<std::string> names;
    for (const ImportFormat& row : ImportFormats())
        names.push_back(row.name);
    return names;
}

std::vector<std::string> ExportFormatChoices()
{
    std::vector<std::string> names;
    for (const ExportFormat& row : ExportFormats())
        names.push_back(row.name);
    return names;
}
