#include "platform/sys.h"

#include <windows.h>

namespace platform {

// The handle is the module handle itself.
Lib *Lib_Load(const char *fileName) { return reinterpret_cast<Lib *>(LoadLibraryA(fileName)); }

void *Lib_Symbol(Lib *lib, const char *name) {
    return reinterpret_cast<void *>(GetProcAddress(reinterpret_cast<HMODULE>(lib), name));
}

void Lib_Free(Lib *lib) { FreeLibrary(reinterpret_cast<HMODULE>(lib)); }

} // namespace platform
