#include "driver/ice/link_binding.h"

#include "platform/sys.h"

#include <cstdlib>

#if defined(_WIN32)
const char *const Link_FileName = "Serlink.dll";
#else
const char *const Link_FileName = "libSerlink.so";
#endif

namespace {

struct Binding {
    platform::Lib *Library = nullptr;
    LinkEntryPoints Bound{};
    const LinkEntryPoints *Replacement = nullptr;
    bool UnloadArmed = false;
};

Binding binding;

template <typename Function> bool resolve(platform::Lib *library, const char *name, Function &f) {
    f = reinterpret_cast<Function>(platform::Lib_Symbol(library, name));
    return f != nullptr;
}

void unloadLink() {
    // A process that ends with the driver still loaded (the IDE quits while connected) has
    // ended the link's threads and detached the link, loaded after this library, before
    // this hook runs: its objects are gone, and the system closes the port.
    if (platform::Process_Ending())
        return;
    binding.Bound.Close_Port();
    platform::Lib_Free(binding.Library);
    binding.Library = nullptr;
    binding.Bound = {};
    binding.UnloadArmed = false;
}

} // namespace

bool Link_Bind(const char *fileName) {
    if (binding.Library != nullptr || binding.Replacement != nullptr)
        return true;
    platform::Lib *library = platform::Lib_Load(fileName);
    if (library == nullptr)
        return false;
    LinkEntryPoints entry{};
    const bool complete = resolve(library, "Open_Port", entry.Open_Port) &&
                          resolve(library, "Close_Port", entry.Close_Port) &&
                          resolve(library, "Uart_ICE_Command", entry.Uart_ICE_Command) &&
                          resolve(library, "Uart_ICE_Read", entry.Uart_ICE_Read) &&
                          resolve(library, "Uart_SendDataA", entry.Uart_SendDataA) &&
                          resolve(library, "Uart_Reconnect", entry.Uart_Reconnect) &&
                          resolve(library, "EncrypFile", entry.EncrypFile);
    if (!complete) {
        platform::Lib_Free(library);
        return false;
    }
    binding.Library = library;
    binding.Bound = entry;
    return true;
}

bool Link_OpenPort(int port, int baud) {
    const bool opened = Link_Entry().Open_Port(port, baud);
    // Armed only now: the link builds its port objects in Open_Port, and hooks run in
    // reverse order of registration, so at exit Close_Port still finds them alive.
    if (binding.Library != nullptr && binding.Replacement == nullptr && !binding.UnloadArmed) {
        binding.UnloadArmed = true;
        std::atexit(unloadLink);
    }
    return opened;
}

const LinkEntryPoints &Link_Entry() {
    return binding.Replacement != nullptr ? *binding.Replacement : binding.Bound;
}

void Link_UseEntryPoints(const LinkEntryPoints *replacement) { binding.Replacement = replacement; }
