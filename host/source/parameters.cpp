/*
 * Recovers a function's parameter names by scanning its C source as text. The line records give
 * the file and line of the definition's header, and source lines are appended from there until the
 * parameter list closes. The list is split at its outer commas, and the declared name is then
 * picked out of each piece.
 */
#include "host/source/parameters.h"

#include <cctype>

namespace {

// A definition's parameter list rarely spans more lines than this.
constexpr int MaxDefinitionLines = 20;

bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Where the '(' after the name function opens, or npos.
size_t listStart(const std::string &text, const std::string &function) {
    // Only a whole identifier followed by '(' counts. For "tick" the scan passes over "ticks(" and
    // "my_tick(", and also over a "tick" that is followed by something else, and goes on to the
    // next occurrence.
    for (size_t at = text.find(function); at != std::string::npos;
         at = text.find(function, at + 1)) {
        const size_t end = at + function.size();
        if ((at > 0 && isIdentifierChar(text[at - 1])) ||
            (end < text.size() && isIdentifierChar(text[end])))
            continue;
        const size_t open = text.find_first_not_of(" \t\r\n", end);
        if (open != std::string::npos && text[open] == '(')
            return open;
    }
    return std::string::npos;
}

// The name a declaration declares: the identifier after "(*" for a pointer to a function,
// else its last identifier, array bounds aside.
std::string declaredName(std::string declaration) {
    // In "void (*done)(int)" the text between "(*" and the next ')' is "done"; without this step
    // the last identifier would be "int".
    const size_t pointer = declaration.find("(*");
    if (pointer != std::string::npos)
        declaration = declaration.substr(pointer + 2, declaration.find(')', pointer) - pointer - 2);
    declaration = declaration.substr(0, declaration.find('['));
    // Scans backwards over trailing spaces and punctuation, then over the identifier itself:
    // "unsigned char *buf[4]" has lost its bounds by now and yields "buf". A piece without
    // identifiers yields an empty name.
    size_t end = declaration.size();
    while (end > 0 && !isIdentifierChar(declaration[end - 1]))
        --end;
    size_t begin = end;
    while (begin > 0 && isIdentifierChar(declaration[begin - 1]))
        --begin;
    return declaration.substr(begin, end - begin);
}

} // namespace

std::optional<std::vector<std::string>> Parameters_FromDefinition(const std::string &text,
                                                                  const std::string &function) {
    const size_t open = listStart(text, function);
    if (open == std::string::npos)
        return std::nullopt;
    // One piece exists from the start, since the text before the first comma belongs to a
    // parameter too.
    std::vector<std::string> declarations(1);
    int depth = 0;
    for (size_t at = open + 1; at < text.size(); ++at) {
        const char c = text[at];
        // Tested before the depth is changed, so that only the parenthesis matching the opening
        // one ends the list.
        if (c == ')' && depth == 0) {
            std::vector<std::string> names;
            for (const std::string &declaration : declarations) {
                const std::string name = declaredName(declaration);
                // "(void)" and "()" declare none.
                if (!name.empty() && name != "void")
                    names.push_back(name);
            }
            return names;
        }
        if (c == '(' || c == '[')
            ++depth;
        else if (c == ')' || c == ']')
            --depth;
        // Commas inside nested brackets belong to one parameter: "void (*f)(int, int), char b"
        // makes two pieces, not three.
        if (c == ',' && depth == 0)
            declarations.emplace_back();
        else
            declarations.back() += c;
    }
    // The text ended inside the list; the caller below takes this as a sign to add another source
    // line.
    return std::nullopt;
}

std::optional<std::vector<std::string>> Parameters_Names(const Program &program,
                                                         const debuginfo::Function &function) {
    if (!function.Entry)
        return std::nullopt;
    // The header's record is the first line of those SDCC puts at the entry.
    const debuginfo::LineRecord *header = nullptr;
    for (const debuginfo::LineRecord &record : program.Info.Lines)
        if (record.Address == *function.Entry && (!header || record.Line < header->Line))
            header = &record;
    if (!header)
        return std::nullopt;
    std::string text;
    // The collected text is parsed again from the header after each added line, so a list spread
    // over three lines is complete on the third pass. The limit and the end of the source stop the
    // search when no list closes.
    for (int line = header->Line; line < header->Line + MaxDefinitionLines; ++line) {
        const std::optional<std::string> source = Program_SourceLine(program, header->File, line);
        if (!source)
            break;
        text += *source + "\n";
        if (std::optional<std::vector<std::string>> names =
                Parameters_FromDefinition(text, function.Name))
            return names;
    }
    return std::nullopt;
}
