// QB_Dll_Install: enters the kit's debugger drivers into the IDE's TOOLS.INI.
//
//   QB_Dll_Install.exe                  shows the setup window
//   QB_Dll_Install.exe /register FILE   registers into FILE without the window, for installers;
//                                       exit status 0 when done, 1 when not (an error box says
//                                       why), 2 for a command line it does not understand
#include "setup/form1.h"
#include "setup/registration.h"

#include <windows.h>

#include <cstdlib>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    if (__argc == 3 && lstrcmpiA(__argv[1], "/register") == 0)
        return Reg_Register(nullptr, __argv[2]) ? 0 : 1;
    if (__argc != 1) {
        MessageBoxA(nullptr, "Usage: QB_Dll_Install [/register FILE]", "Error",
                    MB_OK | MB_ICONERROR);
        return 2;
    }

    TForm1 form(instance);
    if (!form.Show(showCommand))
        return 1;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        if (!IsDialogMessageA(form.Handle(), &message)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return 0;
}
