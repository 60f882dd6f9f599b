/*
 * Registers, starts, stops and removes the driver's service. Each call opens its own handles and
 * reports failure as false. Drv_Install only creates the service, so Drv_Start must follow it to
 * load the driver before the next boot.
 */
#include "driver_service.h"

#include <windows.h>

namespace {

constexpr char ServiceName[] = "QBIOJ";

class ScHandle {
  public:
    // Accepts the null of a failed open; callers test Get() before use.
    explicit ScHandle(SC_HANDLE handle) : handle_(handle) {}
    ~ScHandle() {
        if (handle_ != nullptr) {
            CloseServiceHandle(handle_);
        }
    }
    ScHandle(const ScHandle &) = delete;
    ScHandle &operator=(const ScHandle &) = delete;

    SC_HANDLE Get() const { return handle_; }

  private:
    SC_HANDLE handle_;
};

ScHandle OpenManager() { return ScHandle(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS)); }

// The handle passed to action is valid only during the call. The service handle closes before the
// manager's, in reverse order of declaration.
template <class Action> bool WithService(Action action) {
    const ScHandle manager = OpenManager();
    if (manager.Get() == nullptr) {
        return false;
    }
    const ScHandle service(OpenServiceA(manager.Get(), ServiceName, SERVICE_ALL_ACCESS));
    return service.Get() != nullptr && action(service.Get());
}

} // namespace

bool Drv_Install(const std::string &imagePath) {
    // CreateServiceA fails if the name is already registered, so an old entry goes first. The
    // result is ignored because there may be none.
    Drv_Remove();
    const ScHandle manager = OpenManager();
    if (manager.Get() == nullptr) {
        return false;
    }
    const ScHandle service(
        CreateServiceA(manager.Get(), ServiceName, ServiceName, SERVICE_ALL_ACCESS,
                       SERVICE_KERNEL_DRIVER, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL,
                       imagePath.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
    return service.Get() != nullptr;
}

bool Drv_Start() {
    return WithService([](SC_HANDLE service) {
        return StartServiceA(service, 0, nullptr) ||
               GetLastError() == ERROR_SERVICE_ALREADY_RUNNING;
    });
}

bool Drv_Stop() {
    return WithService([](SC_HANDLE service) {
        SERVICE_STATUS status;
        return ControlService(service, SERVICE_CONTROL_STOP, &status) != 0;
    });
}

bool Drv_Remove() {
    // Windows deletes a service only once it has stopped and its handles are closed. A failed stop
    // does not prevent the delete request.
    Drv_Stop();
    return WithService([](SC_HANDLE service) { return DeleteService(service) != 0; });
}
