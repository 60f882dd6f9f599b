// The download's progress bar: a line of its own before any other line, and no bar for a
// stage that never moves.
#include "host/progress_bar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class ProgressBar : public testing::Test {
  protected:
    void SetUp() override {
        file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        ProgressBar_UseStream(file);
    }
    void TearDown() override {
        ProgressBar_UseStream(nullptr);
        std::fclose(file);
    }
    void Show(uint32_t kind, uint32_t position = 0, const char *label = nullptr) {
        ProgressRecord record{};
        record.Kind = kind;
        record.Position = position;
        record.Label = label;
        ProgressBar_Show(record);
    }
    std::string Drawn() {
        std::string text;
        std::rewind(file);
        for (int c; (c = std::fgetc(file)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }
    FILE *file = nullptr;
};

TEST_F(ProgressBar, AStageThatNeverMovesDrawsNothing) {
    Show(ProgressKind_Open, 0, "Loading...");
    Show(ProgressKind_Close);
    EXPECT_EQ(Drawn(), "");
}

TEST_F(ProgressBar, ALinePrintedMidBarFindsTheBarsLineEnded) {
    Show(ProgressKind_Open, 0, "Programing...");
    Show(ProgressKind_Set, 50);
    ProgressBar_EndLine(); // as before the driver's "Flash Write Done" line
    ProgressBar_EndLine(); // a second line needs no second line end
    Show(ProgressKind_Set, 100);
    Show(ProgressKind_Close);
    const std::string drawn = Drawn();
    const size_t half = drawn.find(" 50%");
    const size_t end = drawn.find('\n');
    const size_t full = drawn.find("100%");
    ASSERT_NE(half, std::string::npos);
    ASSERT_NE(full, std::string::npos);
    EXPECT_LT(half, end);
    EXPECT_LT(end, full);
    EXPECT_EQ(drawn.find("\n\n"), std::string::npos);
    EXPECT_EQ(drawn.back(), '\n');
}

} // namespace
