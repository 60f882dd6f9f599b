#include "platform/sys.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

namespace platform {
namespace {

// Folder of the module (program or shared library) that holds this code, with a
// trailing slash; empty when it cannot be told.
std::string ownFolder() {
    Dl_info info{};
    link_map *module = nullptr;
    if (dladdr1(reinterpret_cast<void *>(&Lib_Load), &info, reinterpret_cast<void **>(&module),
                RTLD_DL_LINKMAP) == 0 ||
        module == nullptr)
        return {};
    std::string path = module->l_name;
    if (path.empty()) {
        // The main program's entry has no name; the kernel knows its file.
        char buffer[PATH_MAX];
        const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (length <= 0)
            return {};
        path.assign(buffer, static_cast<size_t>(length));
    }
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

Lib *Lib_Load(const char *fileName) {
    void *handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr && std::strchr(fileName, '/') == nullptr) {
        const std::string folder = ownFolder();
        if (!folder.empty())
            handle = dlopen((folder + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    return static_cast<Lib *>(handle);
}

void *Lib_Symbol(Lib *lib, const char *name) { return dlsym(lib, name); }

void Lib_Free(Lib *lib) { dlclose(lib); }

} // namespace platform
