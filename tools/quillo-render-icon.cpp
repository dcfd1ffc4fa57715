// Renders an SVG icon as a square PNG, for the hicolor sizes the build installs beside the SVGs:
//   quillo-render-icon SVG SIZE PNG

#include "Platform/Foundation/IntegerText.h"
#include "Platform/QtBridge/QtText.h"
#include "tools/ToolCommandLine.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <iostream>

namespace {

const quillo::tools::ToolSpec kTool{
    .name = "quillo-render-icon",
    .synopsis = "SVG SIZE PNG",
    .about = "Renders the SVG icon as a PNG of SIZE by SIZE pixels, transparent around the drawing.",
    .minOperands = 3,
    .maxOperands = 3,
};

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = quillo::tools::readToolArguments(kTool, argc, argv);
    const auto svg = quillo::tools::existingPath(kTool, arguments.operands[0]);
    const auto size = platform::parseDecimalInteger<int>(arguments.operands[1]);
    if (!size || *size < 1 || *size > 4096) quillo::tools::usageError(kTool, "not a size: " + arguments.operands[1]);
    QSvgRenderer renderer(platform::toQString(svg));
    if (!renderer.isValid()) {
        std::cerr << "quillo-render-icon: cannot read the SVG " << svg.string() << '\n';
        return 1;
    }
    QImage image(*size, *size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    if (!image.save(platform::toQString(std::filesystem::path(arguments.operands[2])), "PNG")) {
        std::cerr << "quillo-render-icon: cannot write " << arguments.operands[2] << '\n';
        return 1;
    }
    return 0;
}
