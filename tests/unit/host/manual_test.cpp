/*
 * Checks the generated manual page and bash completion script against the command table, and the
 * page also against the option names, so an entry missing from either text fails.
 */
#include "host/command_line.h"
#include "host/manual.h"

#include <gtest/gtest.h>

namespace {

// Writes each hyphen as \-, so --port becomes \-\-port. The search goes on 2 characters later
// because the inserted text itself ends in a hyphen, which would otherwise be found again without
// end.
std::string roffWord(std::string word) {
    for (size_t at = word.find('-'); at != std::string::npos; at = word.find('-', at + 2))
        word.replace(at, 1, "\\-");
    return word;
}

TEST(Manual, ThePageListsEveryCommandAndOption) {
    const std::string page = Manual_Page();
    for (const CommandRow &row : Command_Table())
        EXPECT_NE(page.find(".TP\n.B " + std::string(row.Word) + "\n"), std::string::npos)
            << row.Word;
    for (const std::string &option : CommandLine_OptionNames())
        EXPECT_NE(page.find(roffWord(option)), std::string::npos) << option;
    // A note of the help is a line of its own, and no line reads as a request it is not.
    EXPECT_NE(page.find("\n.br\nD:0x82, D:0x83"), std::string::npos);
    // In roff \& before a dot makes the line plain text, so a break request escaped that way would
    // be printed.
    EXPECT_EQ(page.find("\n\\&.br"), std::string::npos);
}

TEST(Manual, CompletionOffersEveryCommandAndFilesWhereOneIsNamed) {
    const std::string script = Manual_BashCompletion();
    std::string commands;
    // Joined with single blanks in table order, which the script must keep.
    for (const CommandRow &row : Command_Table())
        commands += (commands.empty() ? "" : " ") + std::string(row.Word);
    EXPECT_NE(script.find("compgen -W \"" + commands + "\""), std::string::npos) << script;
    EXPECT_NE(script.find("symbols|flash|verify|dump|source|--driver|--symbols) COMPREPLY=($("
                          "compgen -f"),
              std::string::npos)
        << script;
}

} // namespace
