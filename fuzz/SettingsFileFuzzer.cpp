// Feeds arbitrary bytes to the settings file's reader, as the user defaults read the file at launch.
// What it reads, written out, must read back to what it writes again: saves change nothing they do
// not touch.
#include "QuilloToDo/Controllers/IniCoding.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>

using fuzz::require;

namespace {

QByteArray saved(QByteArrayView text) { return quillo::IniCoding::encode(quillo::IniCoding::decode(text)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray second =
        saved(saved(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))));
    require(saved(second) == second);
    return 0;
}
