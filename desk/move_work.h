// The work of the Move in and out page, as the tool's import and export do it:
// the same engines, the same report, run on a page's background thread.
#pragma once

#include <string>
#include <vector>

#include "desk/background_job.h"

struct ImportJob {
    std::string format;  // a name of ImportFormats()
    std::string source;
    std::string into;            // a folder that holds no diary yet
    bool withThisDiary = false;  // this diary's entries join the new one
    bool replaceUnstorable = false;
    std::vector<std::string> moodValues;  // "NAME=VALUE"
};

// Steps are the entries read; a cancel stops at the next entry and writes nothing.
JobResult RunImportJob(const ImportJob& job, JobProgress& progress);

struct ExportJob {
    std::string format;  // a name of ExportFormats()
    std::string output;  // the file (or folder) to write
};

JobResult RunExportJob(const ExportJob& job, JobProgress& progress);

// "dayone: Day One's export ...": the import formats for a list.
std::vector<std::string> ImportFormatChoices();
std::vector<std::string> ExportFormatChoices();
