#include "host/progress_bar.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

using Clock = std::chrono::steady_clock;

struct Bar {
    std::string ImageFile;
    std::string Label;
    Clock::time_point Start;
    uintmax_t ImageSize = 0;
    bool Open = false;
};

Bar bar;
constexpr int Width = 30;

void draw(unsigned percent) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - bar.Start).count();
    const uintmax_t bytes = bar.ImageSize * percent / 100;
    const double rate = elapsed > 0 ? static_cast<double>(bytes) / elapsed : 0;
    const int filled = static_cast<int>(percent) * Width / 100;
    std::fprintf(stderr, "\r%-14s [%.*s%*s] %3u%% %6ju bytes %7.0f B/s %5.1f s", bar.Label.c_str(),
                 filled, "##############################", Width - filled, "", percent, bytes, rate,
                 elapsed);
    std::fflush(stderr);
}

} // namespace

void ProgressBar_SetImageFile(const std::string &binFile) { bar.ImageFile = binFile; }

void ProgressBar_Show(const ProgressRecord &progress) {
    if (!Terminal_Is(stderr))
        return;
    switch (progress.Kind) {
    case ProgressKind_Open: {
        if (bar.Open)
            std::fputc('\n', stderr);
        bar.Label = progress.Label ? progress.Label : "";
        bar.Start = Clock::now();
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(bar.ImageFile, error);
        bar.ImageSize = error ? 0 : size;
        bar.Open = true;
        draw(0);
        break;
    }
    case ProgressKind_Set:
        if (bar.Open)
            draw(progress.Position);
        break;
    case ProgressKind_Close:
        if (bar.Open)
            std::fputc('\n', stderr);
        bar.Open = false;
        break;
    default:
        break;
    }
}
