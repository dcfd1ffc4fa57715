// Serves the to-dos of library bundles to the extension's panel the way the application does: over
// the loopback IPC service announced by DNS-SD, until interrupted. For trying the panel by hand.
//   quillotodo-serve BUNDLE...
// Each bundle is a watched library named after the bundle (without extension), with the bookmark ids
// "B1", "B2", ... in argument order.

#include "QuilloToDo/IPC/TodoIPCServer.h"
#include "QuilloToDoKit/QuilloToDoScan/TodoScanner.h"

#include "tools/LibraryOperands.h"
#include "tools/ToolCommandLine.h"

#include <QCoreApplication>

#include <iostream>
#include <memory>
#include <vector>

namespace {

const quillo::tools::ToolSpec kTool{
    .name = "quillotodo-serve",
    .synopsis = "BUNDLE...",
    .about =
        "Serves the to-dos of library bundles to the extension's panel as the application does, over the\n"
        "loopback service announced by DNS-SD, until interrupted. Each bundle is a watched library named\n"
        "after it, with the bookmark ids B1, B2, ... in order.",
    .minOperands = 1,
};

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = quillo::tools::readToolArguments(kTool, argc, argv);
    QCoreApplication application(argc, argv);
    const auto items = std::make_shared<const std::vector<quillo::TodoItem>>(
        quillo::TodoScanner().scan(quillo::tools::librarySources(kTool, arguments.operands)));

    quillo::TodoIPCServer server;
    server.start();
    if (server.port() == 0) {
        std::cerr << "quillotodo-serve: cannot listen on 127.0.0.1 (the reason is in the system log)\n";
        return 1;
    }
    server.publish(items);
    std::cerr << "serving " << items->size() << " to-dos on 127.0.0.1:" << server.port() << "\n";
    QObject::connect(&server, &quillo::TodoIPCServer::connectedExtensionCountChanged,
                     [](int count) { std::cerr << count << " extension(s) connected\n"; });
    return QCoreApplication::exec();
}
