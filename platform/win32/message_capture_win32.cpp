/*
 * Reroutes a loaded library's message boxes by rewriting its import table, so that its MessageBoxA
 * calls land in capturedMessageBox and from there in Ui_MessageBox. Its LoadLibraryA imports are
 * redirected as well, so modules it loads that way are treated alike. Addresses the library
 * obtains through GetProcAddress are not affected.
 */
#include "platform/ui.h"

#include <windows.h>

namespace platform {

namespace {

void *systemFunction(const char *module, const char *name) {
    return reinterpret_cast<void *>(GetProcAddress(GetModuleHandleA(module), name));
}

// Points every import slot of the module that holds the original function at the
// replacement instead.
void replaceImport(HMODULE module, void *original, void *replacement) {
    if (!module || !original)
        return;
    auto *base = reinterpret_cast<BYTE *>(module);
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    // Offsets in the image headers are relative to the load address, hence base is added to each
    // one.
    const auto *headers = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports =
        headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return;
    // The descriptor list and each slot list end with a zero entry, which stops the loops without
    // a count.
    for (auto *library =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        for (auto *slot = reinterpret_cast<IMAGE_THUNK_DATA *>(base + library->FirstThunk);
             slot->u1.Function != 0; ++slot) {
            // Slots hold addresses the loader has already resolved, so the match is by address and
            // not by name. A slot already redirected no longer matches, which makes a second pass
            // over the same module harmless.
            if (slot->u1.Function != reinterpret_cast<ULONG_PTR>(original))
                continue;
            DWORD protection = 0;
            // Import slots may lie in read-only memory, so the page is opened for the write and
            // its old protection restored afterwards. If it cannot be opened, the slot keeps the
            // original function.
            if (!VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE,
                                &protection))
                continue;
            slot->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, protection, &protection);
        }
    }
}

void captureModule(HMODULE module);

// Signature and calling convention must equal MessageBoxA's, since callers jump here through its
// slot. Text comes before caption here, the reverse of Ui_MessageBox.
int WINAPI capturedMessageBox(HWND /*owner*/, LPCSTR text, LPCSTR caption, UINT style) {
    return Ui_MessageBox(caption ? caption : "", text ? text : "", style);
}

HMODULE WINAPI capturedLoadLibrary(LPCSTR fileName) {
    HMODULE module = LoadLibraryA(fileName);
    // A failed load passes null, which replaceImport ignores.
    captureModule(module);
    return module;
}

void captureModule(HMODULE module) {
    replaceImport(module, systemFunction("user32.dll", "MessageBoxA"),
                  reinterpret_cast<void *>(capturedMessageBox));
    replaceImport(module, systemFunction("kernel32.dll", "LoadLibraryA"),
                  reinterpret_cast<void *>(capturedLoadLibrary));
}

} // namespace

bool Ui_CaptureLibraryMessageBoxes(const void *addressInLibrary) {
    HMODULE module = nullptr;
    // The reference count stays unchanged, so capturing neither keeps the library loaded nor calls
    // for a FreeLibrary.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(addressInLibrary), &module))
        return false;
    captureModule(module);
    return true;
}

} // namespace platform
