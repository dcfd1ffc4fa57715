#include "tools/ToolCommandLine.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <system_error>

namespace quillo::tools {

namespace {

void printUsage(const ToolSpec& spec, std::ostream& out) {
    std::string_view lines = spec.synopsis;
    std::string_view prefix = "usage: ";
    while (true) {
        const auto end = lines.find('\n');
        out << prefix << spec.name << ' ' << lines.substr(0, end) << '\n';
        if (end == std::string_view::npos) break;
        lines.remove_prefix(end + 1);
        prefix = "       ";
    }
}

void printHelp(const ToolSpec& spec) {
    printUsage(spec, std::cout);
    std::cout << '\n' << spec.about << "\n\noptions:\n";
    std::vector<std::pair<std::string, std::string_view>> rows;
    for (const auto& option : spec.options) rows.emplace_back("--" + std::string(option.name), option.help);
    rows.emplace_back("-h, --help", "print this help and exit");
    rows.emplace_back("--version", "print the version and exit");
    std::size_t width = 0;
    for (const auto& row : rows) width = std::max(width, row.first.size());
    for (const auto& [names, help] : rows)
        std::cout << "  " << names << std::string(width - names.size() + 2, ' ') << help << '\n';
}

bool isKnownOption(const ToolSpec& spec, std::string_view name) {
    return std::any_of(spec.options.begin(), spec.options.end(),
                       [&](const ToolOption& option) { return option.name == name; });
}

}  // namespace

bool ToolArguments::isSet(std::string_view flag) const {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

ToolArguments readToolArguments(const ToolSpec& spec, int argc, char** argv) {
    ToolArguments arguments;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        // A lone "-" is an operand, as for most tools.
        if (optionsEnded || !argument.starts_with('-') || argument == "-") {
            optionsEnded = true;
            arguments.operands.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            printHelp(spec);
            std::exit(0);
        }
        if (argument == "--version") {
            std::cout << spec.name << ' ' << QUILLO_VERSION << '\n';
            std::exit(0);
        }
        if (!argument.starts_with("--") || !isKnownOption(spec, argument.substr(2)))
            usageError(spec, "unknown option " + std::string(argument));
        arguments.flags.emplace_back(argument.substr(2));
    }
    if (arguments.operands.size() < spec.minOperands) usageError(spec, "missing argument");
    if (arguments.operands.size() > spec.maxOperands)
        usageError(spec, "unexpected argument " + arguments.operands[spec.maxOperands]);
    return arguments;
}

void usageError(const ToolSpec& spec, std::string_view problem) {
    std::cout.flush();
    std::cerr << spec.name << ": " << problem << '\n';
    printUsage(spec, std::cerr);
    std::cerr << "Try '" << spec.name << " --help' for more.\n";
    std::exit(2);
}

std::filesystem::path existingPath(const ToolSpec& spec, const std::string& operand) {
    std::error_code error;
    const std::filesystem::path path(operand);
    if (std::filesystem::exists(path, error)) return path;
    usageError(spec, error ? "cannot reach " + operand + ": " + error.message() : "no such file or folder: " + operand);
}

}  // namespace quillo::tools
