#include "tool/cli/help_layout.h"

#include <algorithm>
#include <vector>

#include "tool/console/console_width.h"
#include "tool/text/wrapped_text.h"

namespace {

constexpr std::size_t kFileWidth = 80;
// Narrower than this, descriptions would be a word a line.
constexpr std::size_t kNarrowestDescription = 24;

// `text` wrapped to `width`, every line but the first `indent` spaces in.
std::string Indented(const std::string& text, std::size_t width, std::size_t indent)
{
    std::string out;
    const std::vector<std::string> lines =
        WrappedLines(text, std::max(width, indent + kNarrowestDescription) - indent);
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += (i == 0 ? "" : "\n" + std::string(lines[i].empty() ? 0 : indent, ' ')) + lines[i];
    return out;
}

}  // namespace

std::string HelpLayout::TwoColumns(const std::string& name, const std::string& description) const
{
    const std::size_t column = get_column_width();
    std::string out = "  " + name;
    if (!description.empty()) {
        const std::size_t used = Utf8Columns(out);
        out += used < column ? std::string(column - used, ' ') : "\n" + std::string(column, ' ');
        out += Indented(description, width, column);
    }
    return out + "\n";
}

std::string HelpLayout::make_option(const CLI::Option* option, bool positional) const
{
    return TwoColumns(make_option_name(option, positional) + make_option_opts(option),
                      make_option_desc(option));
}

std::string HelpLayout::make_subcommand(const CLI::App* command) const
{
    return TwoColumns(command->get_display_name(true), command->get_description());
}

std::string HelpLayout::make_description(const CLI::App* app) const
{
    return Indented(Formatter::make_description(app), width, 0);
}

std::string HelpLayout::make_usage(const CLI::App* app, std::string name) const
{
    return Indented(Formatter::make_usage(app, std::move(name)), width, 4);
}

std::size_t HelpWidth()
{
    const std::size_t columns = StandardOutputColumns();
    // One short of a console's width: a line that fills a Windows console
    // moves its cursor on by itself, and the line's end would add a blank line.
    return columns == 0 ? kFileWidth : std::max<std::size_t>(columns, 2) - 1;
}
