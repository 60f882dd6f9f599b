/*
 * Opens the driver library and looks up the functions the host calls in it. DriverLibrary_Load
 * runs resolve for one export after another and returns the library only when all are found; it
 * has to stay loaded as long as the pointers in entry are used.
 */
#include "host/driver_library.h"

#if defined(_WIN32)
const char *const DriverLibrary_DefaultFile = "QB73K302_AGDI.dll";
#else
const char *const DriverLibrary_DefaultFile = "libQB73K302_AGDI.so";
#endif

namespace {

// Function is deduced from the field, so the cast takes the type declared in the driver's headers.
// Nothing checks that name and field belong together.
template <typename Function>
bool resolve(platform::Lib *library, const char *name, Function *function, std::string *error) {
    *function = reinterpret_cast<Function>(platform::Lib_Symbol(library, name));
    if (!*function)
        *error = std::string("the driver library lacks ") + name;
    return *function != nullptr;
}

} // namespace

platform::Lib *DriverLibrary_Load(const std::string &fileName, DriverEntryPoints *entry,
                                  std::string *error) {
    platform::Lib *library = platform::Lib_Load(fileName.c_str());
    if (!library) {
        *error = "cannot load the driver library " + fileName;
        return nullptr;
    }
    // The && chain stops at the first missing export, so error names that one and the later fields
    // stay unset.
    const bool complete = resolve(library, "AG_Init", &entry->AG_Init, error) &&
                          resolve(library, "EnumUv351", &entry->EnumUv351, error) &&
                          resolve(library, "AG_MemAcc", &entry->AG_MemAcc, error) &&
                          resolve(library, "AG_BpInfo", &entry->AG_BpInfo, error) &&
                          resolve(library, "AG_BreakFunc", &entry->AG_BreakFunc, error) &&
                          resolve(library, "AG_GoStep", &entry->AG_GoStep, error) &&
                          resolve(library, "ICE_IsRY", &entry->ICE_IsRY, error) &&
                          resolve(library, "ICE_IsINT", &entry->ICE_IsINT, error) &&
                          resolve(library, "ICE_IsRESET", &entry->ICE_IsRESET, error) &&
                          resolve(library, "ICE_IsEnterICE", &entry->ICE_IsEnterICE, error) &&
                          resolve(library, "ICE_ReadPC", &entry->ICE_ReadPC, error) &&
                          resolve(library, "QB_ReadFlash", &entry->QB_ReadFlash, error);
    // Pointers already resolved die with the library: entry is of use only after a non-null
    // return.
    if (!complete) {
        platform::Lib_Free(library);
        return nullptr;
    }
    return library;
}
