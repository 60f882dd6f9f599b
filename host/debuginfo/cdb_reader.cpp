/*
 * Reads the debug records SDCC writes, line by line, into a DebugInfo, and adds the symbols of the
 * linker's map. Parser::Record chooses a method by the line's first letter; a malformed record of
 * a known kind ends the reading with its line number, while unknown kinds are passed over.
 * Functions and global symbols take their module from the latest M: record. Symbol addresses are
 * set aside until Finish, which matches them against the symbols and functions collected by then
 * and also works out the struct sizes.
 */
#include "host/debuginfo/cdb_reader.h"

#include "host/debuginfo/map_reader.h"
#include "host/debuginfo/types.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace debuginfo {

namespace {

std::vector<std::string> split(const std::string &text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    // getline yields no part after a final separator, so it is added here: "a," gives "a" and an
    // empty part. An empty text gives no parts at all.
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

bool parseNumber(const std::string &text, int base, long *value) {
    if (text.empty())
        return false;
    char *end = nullptr;
    *value = std::strtol(text.c_str(), &end, base);
    // The whole text must be a number, so "12x" is refused. strtol does accept a minus sign, which
    // is why linker and member test the range themselves.
    return *end == '\0';
}

// "1_0" (level and sub-level) or "1": the level.
bool parseLevel(const std::string &text, int *level) {
    long value = 0;
    // Without a '_' find returns npos, and substr then takes the whole text.
    if (!parseNumber(text.substr(0, text.find('_')), 10, &value))
        return false;
    *level = static_cast<int>(value);
    return true;
}

// The "G$name$level$block", "Fmodule$name$..." or "Lmodule.function$name$..." part.
struct SymbolName {
    char Scope = 'G';
    std::string Module, Function, Name;
    int Level = 0, Block = 0;
};

// For example "Lmain.add$x$1_0$2" gives scope L, module main, function add, name x, level 1 and
// block 2. currentModule fills in for a local whose owner names the function alone.
bool parseSymbolName(const std::string &text, const std::string &currentModule, SymbolName *name) {
    const std::vector<std::string> parts = split(text, '$');
    if (parts.size() != 4 || parts[0].empty() || parts[1].empty())
        return false;
    name->Scope = parts[0][0];
    const std::string owner = parts[0].substr(1);
    name->Name = parts[1];
    int block = 0;
    if (!parseLevel(parts[2], &name->Level) || !parseLevel(parts[3], &block))
        return false;
    name->Block = block;
    switch (name->Scope) {
    case 'G':
        // A global has no owner: its first part is the letter alone.
        return owner.empty();
    case 'F':
        name->Module = owner;
        return !owner.empty();
    case 'L': {
        // SDCC 4 writes "module.function"; older versions the function alone.
        const auto dot = owner.find('.');
        name->Module = dot == std::string::npos ? currentModule : owner.substr(0, dot);
        name->Function = dot == std::string::npos ? owner : owner.substr(dot + 1);
        return !name->Function.empty();
    }
    default:
        return false;
    }
}

// "head(chain)tail" with the chain's parentheses balanced.
bool splitAtChain(const std::string &text, std::string *head, std::string *chain,
                  std::string *tail) {
    const auto open = text.find('(');
    if (open == std::string::npos)
        return false;
    // The depth returns to zero at the parenthesis that closes the first one, so "a(b(c)d)e"
    // splits into "a", "b(c)d" and "e". If it never does, the text is refused.
    int depth = 0;
    for (size_t at = open; at < text.size(); ++at) {
        if (text[at] == '(')
            ++depth;
        else if (text[at] == ')' && --depth == 0) {
            *head = text.substr(0, open);
            *chain = text.substr(open + 1, at - open - 1);
            *tail = text.substr(at + 1);
            return true;
        }
    }
    return false;
}

AddressSpace spaceOf(const std::string &letter) {
    static const std::map<std::string, AddressSpace> spaces = {
        {"B", AddressSpace::Stack}, {"C", AddressSpace::Code},    {"D", AddressSpace::Code},
        {"E", AddressSpace::Data},  {"F", AddressSpace::Xdata},   {"G", AddressSpace::Idata},
        {"H", AddressSpace::Bit},   {"I", AddressSpace::Sfr},     {"J", AddressSpace::Bit},
        {"P", AddressSpace::Pdata}, {"R", AddressSpace::Register}};
    // An unlisted letter gives None and does not make the record malformed.
    const auto found = spaces.find(letter);
    return found == spaces.end() ? AddressSpace::None : found->second;
}

struct LinkerRecord {
    std::string Name; // "G$x$0_0$0", "XG$f$0$0", "C$file$line$level$block", ...
    uint32_t Address = 0;
};

class Parser {
  public:
    explicit Parser(DebugInfo *info) : info_(info) {}

    bool Record(const std::string &line) {
        if (line.size() < 2 || line[1] != ':')
            return true; // not a record the reader knows
        const std::string body = line.substr(2);
        switch (line[0]) {
        case 'M':
            // Stays current until the next M: record; the records between them are taken as this
            // module's.
            module_ = body;
            info_->Modules.push_back(body);
            return !body.empty();
        case 'F':
            return function(body);
        case 'S':
            return symbol(body);
        case 'T':
            return structType(body);
        case 'L':
            return linker(body);
        default:
            return true;
        }
    }

    // To be called once, after the last record. Until then symbols and functions have no addresses
    // and structs no size worked out from their members.
    void Finish() {
        for (const LinkerRecord &record : linkerRecords_)
            place(record);
        // A struct's size needs those of the structs it holds, whatever their names' order:
        // passes until none grows, at most one per level of nesting.
        for (size_t pass = 0; pass <= info_->Structs.size(); ++pass) {
            bool grew = false;
            for (auto &[name, type] : info_->Structs)
                for (const Member &member : type.Members) {
                    // A member at offset 2 that takes 2 bytes ends at 4, so the struct is at least
                    // 4 bytes long. Taking the furthest end rather than a sum also suits unions,
                    // whose members overlap.
                    const int end = member.Offset + Types_Size(*member.Type, *info_);
                    if (end > type.Size) {
                        type.Size = end;
                        grew = true;
                    }
                }
            // A pass without change means the sizes have settled. The bound on pass ends the loop
            // even if a struct were recorded as holding itself and grew each time.
            if (!grew)
                break;
        }
    }

  private:
    bool function(const std::string &body) {
        std::string head, chain, tail;
        SymbolName name;
        Function function;
        if (!splitAtChain(body, &head, &chain, &tail) || !parseSymbolName(head, module_, &name) ||
            !Types_Parse(chain, &function.Type))
            return false;
        // The tail begins with a comma, so the first of the seven fields is empty. From
        // ",C,0,4,1,3,2" come stack size 4, interrupt flag 1, vector 3 and register bank 2.
        const std::vector<std::string> fields = split(tail, ',');
        long stackSize = 0, isInterrupt = 0, vector = 0, bank = 0;
        if (fields.size() != 7 || !fields[0].empty() || !parseNumber(fields[3], 10, &stackSize) ||
            !parseNumber(fields[4], 10, &isInterrupt) || !parseNumber(fields[5], 10, &vector) ||
            !parseNumber(fields[6], 10, &bank))
            return false;
        function.Name = name.Name;
        function.Module = name.Scope == 'F' ? name.Module : module_;
        function.FileScope = name.Scope == 'F';
        // Vector 0 is a valid interrupt, so the flag decides and -1 stands for a function that is
        // none.
        function.Interrupt = isInterrupt ? static_cast<int>(vector) : -1;
        function.RegisterBank = static_cast<int>(bank);
        // A first answer: symbol may still set it through markReentrant when a local turns out to
        // be on the stack.
        function.Reentrant = stackSize != 0;
        info_->Functions.push_back(function);
        return true;
    }

    bool symbol(const std::string &body) {
        std::string head, chain, tail;
        SymbolName name;
        Symbol symbol;
        if (!splitAtChain(body, &head, &chain, &tail) || !parseSymbolName(head, module_, &name) ||
            !Types_Parse(chain, &symbol.Type))
            return false;
        // ",space,onStack,offset" and, for registers, ",[r6,r7]".
        const auto bracket = tail.find('[');
        // Cutting ",R,0,0,[r6,r7]" at the bracket leaves a trailing comma and so a fifth, empty
        // field. That is why the test below asks for at least four fields, not exactly four.
        const std::vector<std::string> fields = split(tail.substr(0, bracket), ',');
        long onStack = 0, offset = 0;
        if (fields.size() < 4 || !fields[0].empty() || !parseNumber(fields[2], 10, &onStack) ||
            !parseNumber(fields[3], 10, &offset))
            return false;
        if (bracket != std::string::npos && !registers(tail.substr(bracket), &symbol.Registers))
            return false;
        // Tested after the fields, so a malformed record is reported even when it describes a
        // function.
        if (symbol.Type->Kind == TypeKind::Function)
            return true; // functions come from F: records
        // Every module that declares a global repeats its record; one is enough.
        if (symbols_.count(head))
            return true;
        symbol.Name = name.Name;
        symbol.Scope = name.Scope == 'G'   ? SymbolScope::Global
                       : name.Scope == 'F' ? SymbolScope::File
                                           : SymbolScope::Local;
        // A global's name holds no owner, so it gets the module current at its first record; the
        // repeats were skipped above.
        symbol.Module = name.Scope == 'G' ? module_ : name.Module;
        symbol.Function = name.Function;
        symbol.Level = name.Level;
        symbol.Block = name.Block;
        symbol.Space = spaceOf(fields[1]);
        symbol.StackOffset = static_cast<int>(offset);
        // A local on the stack shows that its function is reentrant, even if the F: record gave a
        // stack size of zero.
        if (onStack && symbol.Scope == SymbolScope::Local)
            markReentrant(symbol.Module, symbol.Function);
        // Taken before the push, the size is the new symbol's index. The key is the full name as
        // written, which place looks up again for the linker's record.
        symbols_[head] = info_->Symbols.size();
        info_->Symbols.push_back(symbol);
        return true;
    }

    // Reads "[r6,r7]" as 6 and 7, in the order written, and "[]" as no registers. A name other
    // than r0 to r7 makes the whole symbol record malformed.
    static bool registers(const std::string &list, std::vector<int> *numbers) {
        if (list.size() < 2 || list.front() != '[' || list.back() != ']')
            return false;
        const std::string inside = list.substr(1, list.size() - 2);
        if (inside.empty())
            return true;
        for (const std::string &name : split(inside, ',')) {
            long number = 0;
            if (name.size() != 2 || name[0] != 'r' || !parseNumber(name.substr(1), 10, &number) ||
                number > 7)
                return false;
            numbers->push_back(static_cast<int>(number));
        }
        return true;
    }

    void markReentrant(const std::string &module, const std::string &function) {
        // Looks through the functions read so far, so the F: record has to come before those of
        // its locals. The module is compared too, as static functions in different modules may
        // share a name.
        for (Function &candidate : info_->Functions)
            if (candidate.Name == function && candidate.Module == module)
                candidate.Reentrant = true;
    }

    // "Fmodule$name[({offset}S:S$member$0_0$0(chain),Z,0,0)...]"
    bool structType(const std::string &body) {
        const auto open = body.find('[');
        if (body.empty() || body[0] != 'F' || open == std::string::npos || body.back() != ']')
            return false;
        const std::vector<std::string> name = split(body.substr(1, open - 1), '$');
        if (name.size() != 2 || name[1].empty())
            return false;
        StructType type;
        type.Name = name[1];
        std::string members = body.substr(open + 1, body.size() - open - 2);
        // Each round takes one parenthesized member off the front; a head that is not empty means
        // stray text between members. A struct without members is accepted.
        while (!members.empty()) {
            std::string head, record, rest;
            if (!splitAtChain(members, &head, &record, &rest) || !head.empty() ||
                !member(record, &type))
                return false;
            members = rest;
        }
        // The key is the struct's name without its module, so a later record of the same name
        // replaces the earlier one.
        info_->Structs[type.Name] = type;
        return true;
    }

    static bool member(const std::string &record, StructType *type) {
        const auto close = record.find('}');
        long offset = 0;
        std::string head, chain, tail;
        Member member;
        // From "{2}S:S$next$0_0$0({2}SI:U),Z,0,0" come offset 2, name next and the chain
        // "{2}SI:U". The order of the tests matters: the prefix is compared before substr skips
        // it, so the position cannot lie past the end of a short record.
        if (record.empty() || record[0] != '{' || close == std::string::npos ||
            !parseNumber(record.substr(1, close - 1), 10, &offset) || offset < 0 ||
            offset > MaxObjectSize || record.compare(close + 1, 4, "S:S$") != 0 ||
            !splitAtChain(record.substr(close + 5), &head, &chain, &tail) ||
            !Types_Parse(chain, &member.Type))
            return false;
        member.Name = head.substr(0, head.find('$'));
        member.Offset = static_cast<int>(offset);
        type->Members.push_back(member);
        // A member without a name fails the record; structType then returns without storing the
        // type it was filling.
        return !member.Name.empty();
    }

    bool linker(const std::string &body) {
        // The address is the hexadecimal number after the last colon: "G$x$0_0$0:0030" is 0x30.
        // The range check lets the casts to uint16_t below lose nothing.
        const auto colon = body.rfind(':');
        long address = 0;
        if (colon == std::string::npos || !parseNumber(body.substr(colon + 1), 16, &address) ||
            address < 0 || address > 0xFFFF)
            return false;
        const std::string name = body.substr(0, colon);
        if (name.rfind("C$", 0) == 0)
            return line(name, static_cast<uint16_t>(address));
        if (name.rfind("A$", 0) == 0)
            return asmLine(name, static_cast<uint16_t>(address));
        // Kept for Finish, as the symbol or function it names may not have been read yet.
        linkerRecords_.push_back({name, static_cast<uint32_t>(address)});
        return true;
    }

    // "C$file$line$level$block"
    bool line(const std::string &name, uint16_t address) {
        const std::vector<std::string> parts = split(name, '$');
        LineRecord record;
        long number = 0;
        if (parts.size() != 5 || parts[1].empty() || !parseNumber(parts[2], 10, &number) ||
            !parseLevel(parts[3], &record.Level) || !parseLevel(parts[4], &record.Block))
            return false;
        // The directory is dropped, so "src/main.c" is recorded as "main.c".
        record.File = std::filesystem::path(parts[1]).filename().string();
        record.Line = static_cast<int>(number);
        record.Address = address;
        info_->Lines.push_back(record);
        return true;
    }

    // "A$module$line"
    bool asmLine(const std::string &name, uint16_t address) {
        const std::vector<std::string> parts = split(name, '$');
        long number = 0;
        if (parts.size() != 3 || !parseNumber(parts[2], 10, &number))
            return false;
        info_->AsmLines.push_back({parts[1], static_cast<int>(number), address});
        return true;
    }

    // A linker address for a symbol, a function's entry ("G$f$0$0") or end ("XG$f$0$0").
    // Records that match nothing are not an error: SDCC writes them for compiler temporaries.
    void place(const LinkerRecord &record) {
        // Data symbols match by their full name. Functions never enter symbols_, so their records
        // go on to the search below.
        if (const auto found = symbols_.find(record.Name); found != symbols_.end()) {
            info_->Symbols[found->second].Address = record.Address;
            return;
        }
        // No scope letter is X, so a leading X can be taken off without ambiguity.
        const bool isEnd = record.Name.rfind('X', 0) == 0;
        SymbolName name;
        // No current module is passed: by now module_ is merely the last one read and says nothing
        // about this record.
        if (!parseSymbolName(record.Name.substr(isEnd ? 1 : 0), "", &name))
            return;
        // A local that has an address but no stored S: record is kept without a type.
        if (name.Scope == 'L') {
            info_->UntypedLocals.push_back({name.Module, name.Function, name.Name, record.Address});
            return;
        }
        for (Function &function : info_->Functions) {
            // A global name matches only functions that are not static; a static one must match in
            // module as well. The loop runs on after a match, so a function recorded twice gets
            // the address in both entries.
            if (function.Name != name.Name || (name.Scope == 'F') != function.FileScope ||
                (name.Scope == 'F' && function.Module != name.Module))
                continue;
            (isEnd ? function.End : function.Entry) = static_cast<uint16_t>(record.Address);
        }
    }

    // Not owned; it must outlive the parser.
    DebugInfo *info_;
    std::string module_;
    std::map<std::string, size_t> symbols_; // "G$x$0_0$0" -> index in info_->Symbols
    std::vector<LinkerRecord> linkerRecords_;
};

} // namespace

bool Cdb_Parse(std::istream &in, const std::string &fileName, DebugInfo *info, std::string *error) {
    Parser parser(info);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // getline leaves the '\r' of a CRLF line ending in place, where it would spoil the
        // record's last field.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!parser.Record(line)) {
            *error = fileName + ":" + std::to_string(number) + ": malformed " + line.substr(0, 2) +
                     " record: " + line;
            return false;
        }
    }
    // Not reached after a malformed record, so on failure info holds what was read before it,
    // without symbol addresses.
    parser.Finish();
    return true;
}

std::optional<DebugInfo> Cdb_ReadProgram(const std::string &cdbPath, std::string *error) {
    DebugInfo info;
    info.CdbFile = cdbPath;
    // The map is expected beside the debug file under the same name: "out/prog.cdb" leads to
    // "out/prog.map". Without it the whole read fails, even if the records were parsed.
    info.MapFile = std::filesystem::path(cdbPath).replace_extension(".map").string();
    std::ifstream cdb(cdbPath);
    if (!cdb) {
        *error = "cannot open " + cdbPath + " (compile and link with --debug)";
        return std::nullopt;
    }
    if (!Cdb_Parse(cdb, cdbPath, &info, error))
        return std::nullopt;
    std::ifstream map(info.MapFile);
    if (!map) {
        *error = "cannot open " + info.MapFile + ", the linker's map beside " + cdbPath;
        return std::nullopt;
    }
    info.MapSymbols = Map_ReadSymbols(map);
    return info;
}

} // namespace debuginfo
