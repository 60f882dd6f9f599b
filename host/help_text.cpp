/*
 * Lays out the help of the command table for a given width. Help_Wrap splits text at line ends and
 * hands each paragraph to wrapParagraph, which counts columns while it places the words.
 * Help_CommandList and Help_Command write the command's heading first and pass on the column where
 * the text after it begins.
 */
#include "host/help_text.h"

#include "host/terminal.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

constexpr size_t DefaultColumns = 80;
constexpr size_t HelpColumn = 40; // where a command's help starts in the list
constexpr size_t NoteIndent = 6;
constexpr size_t CommandIndent = 2;

// The first line is taken to stand at firstColumn already: no blanks are written for it, only for
// the lines that follow.
std::string wrapParagraph(const std::string &text, size_t firstColumn, size_t indent,
                          size_t width) {
    std::istringstream words(text);
    std::string word, out;
    size_t column = firstColumn;
    bool lineHasWord = false;
    while (words >> word) {
        // The 1 is the blank before the word. A word is never moved off an empty line, so one
        // longer than width stays there and leaves no blank line behind.
        if (lineHasWord && column + 1 + word.size() > width) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
            lineHasWord = false;
        }
        if (lineHasWord) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineHasWord = true;
    }
    return out + "\n";
}

std::string heading(const CommandRow &row) {
    std::string head = row.Word;
    if (*row.Arguments)
        head += std::string(" ") + row.Arguments;
    return head;
}

} // namespace

size_t Help_Columns() {
    const size_t columns = Terminal_Columns(stdout);
    return columns > 0 ? columns : DefaultColumns;
}

std::string Help_Wrap(const std::string &text, size_t firstColumn, size_t indent, size_t width) {
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        // Without a further line end, end - start is more than what is left, and substr takes the
        // rest.
        out += wrapParagraph(text.substr(start, end - start), start == 0 ? firstColumn : indent,
                             indent, width);
        if (end == std::string::npos)
            return out;
        out += std::string(indent, ' ');
        start = end + 1;
    }
}

std::string Help_CommandList(size_t width) {
    // A narrow terminal leaves no room beside the commands: their help goes below them.
    const size_t helpColumn = std::min(HelpColumn, width / 2);
    std::string text = "commands:\n";
    for (const CommandRow &row : Command_Table()) {
        const std::string head = std::string(CommandIndent, ' ') + heading(row);
        const std::string help = row.Help;
        const size_t lineEnd = help.find('\n');
        // At width 80 a head of 12 columns gets 28 blanks to reach column 40; one that reaches or
        // passes that column gets a single blank, and its help starts further right.
        const size_t gap = head.size() < helpColumn ? helpColumn - head.size() : 1;
        text += head + std::string(gap, ' ') +
                wrapParagraph(help.substr(0, lineEnd), head.size() + gap, helpColumn, width);
        if (lineEnd != std::string::npos)
            text += std::string(NoteIndent, ' ') +
                    Help_Wrap(help.substr(lineEnd + 1), NoteIndent, NoteIndent, width);
    }
    return text;
}

std::string Help_Command(const CommandRow &row, size_t width) {
    std::string text = heading(row) + "\n";
    // An abbreviation's help is the name of the command it stands for.
    if (const CommandRow *full = Command_Find(row.Help))
        return text + std::string(CommandIndent, ' ') + "short for " + full->Word + "\n" +
               Help_Command(*full, width);
    return text + std::string(CommandIndent, ' ') +
           Help_Wrap(row.Help, CommandIndent, CommandIndent, width);
}
