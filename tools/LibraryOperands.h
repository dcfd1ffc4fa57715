#pragma once

#include "QuilloToDoKit/QuilloToDoScan/ScannedLibrarySource.h"
#include "tools/ToolCommandLine.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quillo::tools {

// The bundles named on a tool's command line as watched libraries: each named after its bundle
// (without extension), with the bookmark ids "B1", "B2", ... in order. A bundle that is not there is
// a usage error: the scanners drop what they cannot read, so it would pass unnoticed.
inline std::vector<ScannedLibrarySource> librarySources(const ToolSpec& spec, const std::vector<std::string>& bundles) {
    std::vector<ScannedLibrarySource> sources;
    for (const auto& bundle : bundles) {
        const std::filesystem::path url = existingPath(spec, bundle);
        const std::filesystem::path named = url.has_filename() ? url : url.parent_path();
        sources.push_back({url, named.stem().string(), "B" + std::to_string(sources.size() + 1)});
    }
    return sources;
}

}  // namespace quillo::tools
