/*
 * Turns the driver's progress records into one terminal line that is redrawn in place. An open
 * record stores the label, start time and image size, set records redraw the line, and a close
 * record ends it, with one shared bar keeping the state between calls. The observer gets each
 * record first, even when there is no stream to draw on.
 */
#include "host/progress_bar.h"

#include "host/output.h"
#include "host/output_level.h"
#include "host/terminal.h"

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
    bool Drawn = false; // the bar's line is on the terminal, unended
};

Bar bar;
FILE *output = nullptr; // null: standard error, when it is a terminal
std::function<void(const ProgressRecord &)> observer;
constexpr int Width = 30;

FILE *stream() {
    if (output)
        return output;
    // A tool reading JSON gets the results alone.
    return Terminal_Is(stderr) && OutputLevel_Shows(OutputLevel::Normal) && !Output_IsJson()
               ? stderr
               : nullptr;
}

void draw(FILE *out, unsigned percent) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - bar.Start).count();
    // An estimate from the percentage: 50% of a 4096-byte image shows 2048 bytes.
    const uintmax_t bytes = bar.ImageSize * percent / 100;
    const double rate = elapsed > 0 ? static_cast<double>(bytes) / elapsed : 0;
    const int filled = static_cast<int>(percent) * Width / 100;
    // The precision cuts the string of marks and the field width pads the rest: 50% gives 15 marks
    // and 15 blanks. The string must therefore be at least Width long.
    std::fprintf(out, "\r%-14s [%.*s%*s] %3u%% %6ju bytes %7.0f B/s %5.1f s", bar.Label.c_str(),
                 filled, "##############################", Width - filled, "", percent, bytes, rate,
                 elapsed);
    std::fflush(out);
    bar.Drawn = true;
}

} // namespace

void ProgressBar_SetImageFile(const std::string &binFile) { bar.ImageFile = binFile; }

void ProgressBar_UseStream(FILE *stream) { output = stream; }

void ProgressBar_Observe(std::function<void(const ProgressRecord &)> watcher) {
    observer = std::move(watcher);
}

void ProgressBar_EndLine() {
    FILE *out = stream();
    if (out && bar.Drawn) {
        std::fputc('\n', out);
        std::fflush(out);
    }
    bar.Drawn = false;
}

void ProgressBar_Show(const ProgressRecord &progress) {
    if (observer)
        observer(progress);
    FILE *out = stream();
    if (!out)
        return;
    switch (progress.Kind) {
    case ProgressKind_Open: {
        // A bar still unfinished gets its line ended before the new one takes over the state.
        ProgressBar_EndLine();
        bar.Label = progress.Label ? progress.Label : "";
        bar.Start = Clock::now();
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(bar.ImageFile, error);
        // When the size can't be read, the bar still moves but shows 0 bytes and a rate of 0.
        bar.ImageSize = error ? 0 : size;
        bar.Open = true;
        // Drawn at its first step: a stage that never moves shows no bar stuck at 0%.
        break;
    }
    case ProgressKind_Set:
        // A step outside an open and close pair draws nothing.
        if (bar.Open)
            draw(out, progress.Position);
        break;
    case ProgressKind_Close:
        ProgressBar_EndLine();
        bar.Open = false;
        break;
    default:
        break;
    }
}
