#include "EduIni.h"

#include <string>

// Any bytes an author may upload as an entry's item file; the demo network
// reads its subject, class, price, dates and page prices from it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const devsrv::EduIni ini = devsrv::EduIni::parse(text);
    const std::string first = ini.value("General", "0");
    // A value is one line: it never holds a line end.
    if (first.find('\n') != std::string::npos || ini.value(first, "crds").find('\n') != std::string::npos)
        __builtin_trap();
    return 0;
}
