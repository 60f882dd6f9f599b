/*
 * Writes traffic as hex text to one file, reached through a lazily built object whose lock every
 * function takes. While no file is open, the write functions return without output. Each write is
 * flushed, so little is lost if the process ends abruptly.
 */
#include "serlink/ice_log.h"

#include "platform/sys.h"

#include <cstdio>

namespace serlink {

namespace {

// The dispatcher writes while the worker or the caller may close the file.
struct LogFile {
    platform::Lock *Guard = platform::Lock_Create();
    std::FILE *File = nullptr;
    ~LogFile() {
        if (File)
            std::fclose(File);
        platform::Lock_Destroy(Guard);
    }
};

LogFile &logFile() {
    static LogFile log;
    return log;
}

} // namespace

bool Log_Open() {
    char name[64];
    std::snprintf(name, sizeof name, "%sicelog.txt", "");
    LogFile &log = logFile();
    platform::LockGuard guard(log.Guard);
    if (log.File)
        std::fclose(log.File);
    // When the open fails, File becomes null and later writes do nothing.
    log.File = std::fopen(name, "w");
    return log.File != nullptr;
}

void Log_Close() {
    LogFile &log = logFile();
    platform::LockGuard guard(log.Guard);
    if (log.File)
        std::fclose(log.File);
    // Cleared so that a repeated close, such as Close_Port after a timed-out exchange, cannot
    // close the same file twice.
    log.File = nullptr;
}

void Log_Frame(const uint8_t *bytes, int count) {
    LogFile &log = logFile();
    platform::LockGuard guard(log.Guard);
    if (!log.File)
        return;
    for (int i = 0; i < count; ++i)
        std::fprintf(log.File, " %02X", bytes[i]);
    std::fputs("\n", log.File);
    std::fflush(log.File);
}

void Log_Byte(uint8_t byte) {
    LogFile &log = logFile();
    platform::LockGuard guard(log.Guard);
    if (!log.File)
        return;
    std::fprintf(log.File, " %02x", byte);
    std::fflush(log.File);
}

} // namespace serlink
