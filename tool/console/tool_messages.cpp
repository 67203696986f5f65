#include "tool/console/tool_messages.h"

namespace {

constexpr const char* kNotOneOf = "\" is not one of ";

// The option a parser message is about: it starts "--name: ...".
std::string OptionNamed(const std::string& parserMessage)
{
    const std::size_t colon = parserMessage.find(": ");
    return colon == std::string::npos ? std::string() : parserMessage.substr(0, colon);
}

const CLI::App* ParsedCommand(const CLI::App& app)
{
    for (const CLI::App* command : app.get_subcommands({}))
        if (command->parsed())
            return command;
    return nullptr;
}

std::string SeeHelp(const CLI::App* command)
{
    return std::string(" (see \"") + ToolName() + (command ? " " + command->get_name() : "") +
           " --help\")";
}

// The first required option the command was not given.
std::string MissingOption(const CLI::App& command)
{
    for (const CLI::Option* option : command.get_options())
        if (option->get_required() && option->count() == 0)
            return option->get_name(false, true);
    return {};
}

}  // namespace

const char* ToolName() { return TARNWELL_TOOL_NAME; }

void WriteError(std::FILE* stream, const std::string& message)
{
    std::fprintf(stream, "%s: %s\n", ToolName(), message.c_str());
    std::fflush(stream);
}

ExitStatus FailWith(const std::string& message)
{
    WriteError(stderr, message);
    return ExitStatus::CannotRun;
}

std::string NameList(const std::vector<std::string>& names)
{
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + name;
    return list;
}

CLI::Validator OneOf(const std::vector<std::string>& names)
{
    return CLI::Validator(
        [names](std::string& value) {
            for (const std::string& name : names)
                if (value == name)
                    return std::string();
            return "\"" + value + kNotOneOf + NameList(names);
        },
        "");
}

std::string CommandLineProblem(const CLI::App& app, const CLI::ParseError& error,
                               const std::vector<std::string>& commands)
{
    const CLI::App* command = ParsedCommand(app);
    const std::string where = command ? command->get_name() + ": " : std::string();
    // An option's problem reads "export --format: ...", the tool's "--dir: ...".
    const std::string optionOf = command ? command->get_name() + " " : std::string();
    const std::string message = error.what();
    const std::vector<std::string> extras = app.remaining(true);
    if (!extras.empty() && (dynamic_cast<const CLI::ExtrasError*>(&error) ||
                            dynamic_cast<const CLI::RequiredError*>(&error))) {
        const std::string& first = extras.front();
        if (!command && first.rfind('-', 0) != 0)
            return "unknown command \"" + first + "\"; the commands are " + NameList(commands);
        // "restore BACKUP DIR": the second name is most likely the value of
        // the option that is missing.
        const std::string missing = command ? MissingOption(*command) : std::string();
        if (missing.rfind("--", 0) == 0 && first.rfind('-', 0) != 0)
            return where + "unexpected \"" + first + "\"; " + missing +
                   " is missing: give it as \"" + missing + " " + first + "\"" + SeeHelp(command);
        return where + "unexpected \"" + first + "\"" + SeeHelp(command);
    }
    if (dynamic_cast<const CLI::RequiredError*>(&error)) {
        if (!command)
            return "no command given; the commands are " + NameList(commands);
        const std::string missing = MissingOption(*command);
        if (!missing.empty())
            return where + missing + " is missing" + SeeHelp(command);
    }
    const std::string option = OptionNamed(message);
    if (!option.empty() && (dynamic_cast<const CLI::ArgumentMismatch*>(&error) ||
                            dynamic_cast<const CLI::ConversionError*>(&error)))
        return optionOf + option + " needs one value" + SeeHelp(command);
    if (!option.empty() && dynamic_cast<const CLI::ValidationError*>(&error)) {
        // Our own checks (OneOf, NotADiaryFile) word the part after the
        // option's name, starting with the value they refused.
        if (message.compare(option.size(), 3, ": \"") == 0)
            return optionOf + message + SeeHelp(command);
        return optionOf + option + " does not take that value" + SeeHelp(command);
    }
    return where + "the command line cannot be read this way" + SeeHelp(command);
}
