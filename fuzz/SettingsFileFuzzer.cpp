// Feeds arbitrary bytes to the settings file's reader, as the user defaults read the file at launch.
// What it reads, written out, must be a fixed point: read and written again it gives the same text,
// so a save never changes what it does not touch.
#include "QuilloToDo/Controllers/IniCoding.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>

using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QByteArray written = quillo::IniCoding::encode(quillo::IniCoding::decode(input));
    require(quillo::IniCoding::encode(quillo::IniCoding::decode(written)) == written);
    return 0;
}
