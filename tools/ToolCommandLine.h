#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace quillo::tools {

// One option of a developer tool: a flag, "--NAME", which takes no value.
struct ToolOption {
    std::string_view name;  // without the dashes
    std::string_view help;
};

// What a tool takes and how it says so. Qt-free, so that the core's own tools stay Qt-free.
struct ToolSpec {
    std::string_view name;      // "quillotodo-scan"
    std::string_view synopsis;  // the usage lines after the name, '\n' between them
    std::string_view about;     // what the tool does, a few lines
    std::vector<ToolOption> options;
    std::size_t minOperands = 0;
    std::size_t maxOperands = std::numeric_limits<std::size_t>::max();
};

// The command line as the tool's spec reads it.
struct ToolArguments {
    std::vector<std::string> flags;     // the options given, by name
    std::vector<std::string> operands;  // in order

    bool isSet(std::string_view flag) const;
};

// Reads argv, ending the program where the command line says so: "--help" or "-h" prints the usage
// and the options on stdout and exits 0, "--version" prints "NAME VERSION" and exits 0; an unknown
// option or too few or too many operands is a usage error (below). Options come before the
// operands: "--" and the first operand end them, so that "-5" after a first operand is an operand.
ToolArguments readToolArguments(const ToolSpec& spec, int argc, char** argv);

// Prints "NAME: PROBLEM", the usage and where the help is, on stderr, and exits 2: the command line
// is wrong as written.
[[noreturn]] void usageError(const ToolSpec& spec, std::string_view problem);

// The operand as a path that exists, else a usage error naming it.
std::filesystem::path existingPath(const ToolSpec& spec, const std::string& operand);

}  // namespace quillo::tools
