// The help as the tool lays it out: the parser's two columns of names and
// descriptions, every line wrapped to the width it is shown in.
#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>

class HelpLayout : public CLI::Formatter {
public:
    explicit HelpLayout(std::size_t columns) : width(columns) {}

    std::string make_option(const CLI::Option* option, bool positional) const override;
    std::string make_subcommand(const CLI::App* command) const override;
    std::string make_description(const CLI::App* app) const override;
    std::string make_usage(const CLI::App* app, std::string name) const override;

private:
    std::string TwoColumns(const std::string& name, const std::string& description) const;

    std::size_t width;
};

// The console's width where standard output is a console, else 80 columns.
std::size_t HelpWidth();
