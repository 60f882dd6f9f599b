/*
 * Evaluates an expression by recursive descent over its text: the prefix operators recurse, and a
 * chain of postfix operators is applied to one named symbol. Each operator turns one Place into
 * another, so s.a[2] merely moves an address, and memory is read when a pointer is followed, a
 * stack frame is located or the final value is fetched. A single cursor runs through the text, and
 * the first failure recorded becomes the caller's error.
 */
#include "host/debuginfo/expressions.h"

#include "host/debuginfo/functions.h"
#include "host/debuginfo/symbols.h"
#include "host/debuginfo/types.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace debuginfo {

namespace {

// SDCC's generic pointers carry their space in the third byte.
constexpr uint8_t GenericXdata = 0x00, GenericIdata = 0x40, GenericPdata = 0x60, GenericCode = 0x80;

// A value on its way through the expression: where it lies, or its bytes once computed.
struct Place {
    TypeRef Type;
    // When this is set, Bytes stays empty and the contents are still to be read. When it is
    // absent, Bytes already holds the value, low byte first, as for the pointer made by &v.
    std::optional<Location> Where;
    std::vector<uint8_t> Bytes;
};

class Evaluator {
  public:
    Evaluator(const DebugInfo &info, const std::string &text, std::optional<uint16_t> pc,
              const MemoryReader &read)
        : info_(info), text_(text), pc_(pc), read_(read) {}

    std::optional<Value> Run(std::string *error) {
        // The error string is written only on failure, so a caller's text survives a successful
        // evaluation.
        std::optional<Value> value = evaluate();
        if (!value)
            *error = error_;
        return value;
    }

  private:
    std::optional<Value> evaluate() {
        const std::optional<Place> place = unary();
        if (!place)
            return std::nullopt;
        // The parser stops at the first character it cannot use, so leftovers must be refused
        // here: "a b" would otherwise quietly evaluate as a.
        skipBlanks();
        if (at_ != text_.size())
            return fail("unexpected '" + text_.substr(at_) + "' in \"" + text_ + "\"");
        // The check is on the final type alone. The address of a float is a pointer by now, so it
        // passes.
        if (place->Type->Kind == TypeKind::Float)
            return fail("\"" + text_ + "\" is a float: floats are not supported");
        // A computed value brings its bytes along, while a located one is read here, once the type
        // is final. That way s.member reads the member's bytes and not the whole struct.
        Value value{place->Type, place->Bytes, place->Where};
        if (place->Where && !load(*place->Where, Types_Size(*place->Type, info_), &value.Bytes))
            return std::nullopt;
        return value;
    }

    // Keeps the first reason, since that is the one closest to the cause. The returned nullopt
    // converts to whichever optional the calling method returns.
    std::nullopt_t fail(const std::string &reason) {
        if (error_.empty())
            error_ = reason;
        return std::nullopt;
    }

    void skipBlanks() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
            ++at_;
    }

    // Consumes token if it comes next, else leaves the cursor on it. Blanks are skipped either
    // way, so "p -> x" parses like "p->x". The comparison clips at the end of the text, so a token
    // longer than what remains simply does not match.
    bool take(const std::string &token) {
        skipBlanks();
        if (text_.compare(at_, token.size(), token) != 0)
            return false;
        at_ += token.size();
        return true;
    }

    std::string identifier() {
        skipBlanks();
        const size_t start = at_;
        while (at_ < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
            ++at_;
        // A name cannot start with a digit: the cursor goes back and the result is empty, which
        // postfix() reports as a missing variable name.
        if (start < at_ && std::isdigit(static_cast<unsigned char>(text_[start])))
            at_ = start;
        return text_.substr(start, at_ - start);
    }

    // Prefix operators bind weaker than postfix ones, because the recursion ends in postfix():
    // *p[2] indexes p first and follows the element afterwards. Several prefixes apply from right
    // to left, so *&v takes the address and then follows it.
    std::optional<Place> unary() {
        if (take("*")) {
            auto inner = unary();
            return inner ? dereference(*inner) : std::nullopt;
        }
        if (take("&")) {
            auto inner = unary();
            return inner ? addressOf(*inner) : std::nullopt;
        }
        return postfix();
    }

    // Applies operators from left to right, each to the result of the one before. A failed step
    // leaves place empty, which ends the loop with the reason already recorded. There are no
    // parentheses in this grammar; an opening one fails as a missing name.
    std::optional<Place> postfix() {
        const std::string name = identifier();
        if (name.empty())
            return fail("expected a variable name in \"" + text_ + "\"");
        std::optional<Place> place = symbol(name);
        while (place) {
            if (take(".")) {
                place = member(*place, identifier());
            } else if (take("->")) {
                // p->m is (*p).m: the pointer is read here, then the member is located in what it
                // points to.
                place = dereference(*place);
                if (place)
                    place = member(*place, identifier());
            } else if (take("[")) {
                const std::optional<long> index = number();
                if (!index || !take("]"))
                    return fail("expected a number in [] in \"" + text_ + "\"");
                place = element(*place, *index);
            } else {
                break;
            }
        }
        return place;
    }

    // Base 0 lets strtol choose by prefix, so 16, 0x10 and 020 all give index 16, and a sign is
    // accepted. If strtol consumes nothing, end equals start and the cursor stays put.
    std::optional<long> number() {
        skipBlanks();
        const char *start = text_.c_str() + at_;
        char *end = nullptr;
        const long value = std::strtol(start, &end, 0);
        if (end == start)
            return std::nullopt;
        at_ += static_cast<size_t>(end - start);
        return value;
    }

    // Finds where a symbol lies at pc. Registers and stack slots are worked out first, as they do
    // not use the symbol's linker address; the remaining spaces need one.
    std::optional<Place> symbol(const std::string &name) {
        std::string refusal;
        const Symbol *symbol = Symbols_Lookup(info_, name, pc_, &refusal);
        if (!symbol)
            return fail(refusal);
        Place place{symbol->Type, Location{symbol->Space, 0, {}}, {}};
        switch (symbol->Space) {
        case AddressSpace::Register: {
            if (symbol->Registers.empty())
                return fail(name + " has no register at this point (optimised out)");
            // Registers are addressed by their place in internal RAM, eight to a bank: R7 in bank
            // 1 is 1 * 8 + 7 = 0x0F. The order of Registers, low byte first, is kept.
            const int bank = registerBankOf(*symbol);
            for (const int number : symbol->Registers)
                place.Where->RegisterAddresses.push_back(static_cast<uint32_t>(bank * 8 + number));
            return place;
        }
        case AddressSpace::Stack: {
            const auto bp = info_.MapSymbols.find("_bp");
            std::vector<uint8_t> frame;
            if (bp == info_.MapSymbols.end())
                return fail(name + " is on the stack, but " + info_.MapFile + " has no _bp");
            // _bp is itself a variable in direct internal RAM, so its current contents have to be
            // read to find the frame.
            if (!load(Location{AddressSpace::Data, bp->second, {}}, 1, &frame))
                return std::nullopt;
            // The sum wraps within 8 bits, and a negative offset works too: _bp holding 0x20 with
            // offset -3 gives 0x1D. The place becomes Idata because a frame may lie above 0x7F,
            // where direct addressing reaches the special function registers instead.
            place.Where = Location{AddressSpace::Idata,
                                   static_cast<uint32_t>((frame[0] + symbol->StackOffset) & 0xFF),
                                   {}};
            return place;
        }
        case AddressSpace::None:
            return fail(name + " lies where the debugger cannot read it");
        default:
            break;
        }
        if (!symbol->Address) {
            if (symbol->Type->Kind == TypeKind::Bitfield && symbol->Space == AddressSpace::Bit)
                return fail(name + " is a __bit variable: SDCC records no address for it");
            return fail(name + " has no address in " + info_.CdbFile);
        }
        place.Where->Address = *symbol->Address;
        return place;
    }

    // Matches module as well as name, since static functions in different modules may share a
    // name. Bank 0 is the answer when no function record fits.
    int registerBankOf(const Symbol &local) const {
        for (const Function &function : info_.Functions)
            if (function.Name == local.Function && function.Module == local.Module)
                return function.RegisterBank;
        return 0;
    }

    std::optional<Place> member(const Place &place, const std::string &name) {
        if (place.Type->Kind != TypeKind::Struct)
            return fail("." + name + ": not a struct in \"" + text_ + "\"");
        // A struct type carries just its name, and its members are looked up in info_. A struct
        // without a record ends in the same message as an unknown member.
        const auto found = info_.Structs.find(place.Type->StructName);
        if (found != info_.Structs.end())
            for (const Member &member : found->second.Members)
                if (member.Name == name)
                    return part(place, member.Type, member.Offset);
        return fail("struct " + place.Type->StructName + " has no member named " + name);
    }

    // Indexing a pointer follows it first and then steps by the size of its target, without a
    // bounds check, as no length is known. An array stays in its own place and is checked against
    // its Count.
    std::optional<Place> element(const Place &place, long index) {
        if (place.Type->Kind == TypeKind::Pointer) {
            const auto target = dereference(place);
            if (!target)
                return std::nullopt;
            // Addresses wrap as the 8051's do; the index's sign goes with it.
            return shifted(*target, static_cast<uint32_t>(index) *
                                        static_cast<uint32_t>(Types_Size(*target->Type, info_)));
        }
        if (place.Type->Kind != TypeKind::Array)
            return fail("[]: not an array or a pointer in \"" + text_ + "\"");
        // With Count 4 the indices 0 to 3 pass. The check also comes before the index is narrowed
        // to int below.
        if (index < 0 || index >= place.Type->Count)
            return fail(std::string("index ")
                            .append(std::to_string(index))
                            .append(" is outside ")
                            .append(Types_Name(*place.Type)));
        return part(place, place.Type->Element,
                    static_cast<int>(index) * Types_Size(*place.Type->Element, info_));
    }

    // The part of a place at offset with its own type.
    std::optional<Place> part(const Place &place, const TypeRef &type, int offset) {
        const auto size = static_cast<size_t>(Types_Size(*type, info_));
        Place result{type, place.Where, {}};
        if (!place.Where) {
            result.Bytes.assign(place.Bytes.begin() + offset,
                                place.Bytes.begin() + offset + static_cast<long>(size));
        } else if (place.Where->Space == AddressSpace::Register) {
            auto &registers = result.Where->RegisterAddresses;
            registers.assign(registers.begin() + offset,
                             registers.begin() + offset + static_cast<long>(size));
        } else {
            // Offsets count bytes: a member at offset 4 of a struct at 0x0100 lies at 0x0104.
            result.Where->Address += static_cast<uint32_t>(offset);
        }
        return result;
    }

    // Needs a place with a location, which dereference() provides. A negative index arrives as a
    // large unsigned offset and wraps back: index -1 with 2-byte elements is 0xFFFFFFFE, which
    // takes 0x0100 to 0x00FE.
    std::optional<Place> shifted(Place place, uint32_t offset) {
        place.Where->Address += offset;
        return place;
    }

    // Reads the pointer's own bytes and makes a place of its target, which is not read yet. The
    // address space comes from the pointer's type, or from its third byte if the pointer is
    // generic.
    std::optional<Place> dereference(const Place &place) {
        if (place.Type->Kind != TypeKind::Pointer)
            return fail("*: not a pointer in \"" + text_ + "\"");
        if (place.Type->Element->Kind == TypeKind::Void)
            return fail("cannot dereference a void pointer in \"" + text_ + "\"");
        std::vector<uint8_t> bytes = place.Bytes;
        // A computed pointer, such as the one in *&v, has no location and its bytes are used as
        // they are.
        if (place.Where && !load(*place.Where, Types_Size(*place.Type, info_), &bytes))
            return std::nullopt;
        // The low byte comes first, and a one-byte pointer leaves the high half zero.
        uint32_t address = bytes[0];
        if (bytes.size() > 1)
            address |= static_cast<uint32_t>(bytes[1]) << 8;
        AddressSpace space = place.Type->PointsInto;
        // A __data pointer is followed with @R0 or @R1, which reach all of internal RAM.
        if (space == AddressSpace::Data)
            space = AddressSpace::Idata;
        if (space == AddressSpace::Generic) {
            // The bytes 34 12 80 mean code memory at 0x1234. An unlisted tag is refused, because
            // reading some other space would show a plausible but wrong value.
            switch (bytes[2]) {
            case GenericXdata:
                space = AddressSpace::Xdata;
                break;
            case GenericIdata:
                space = AddressSpace::Idata;
                break;
            case GenericPdata:
                space = AddressSpace::Pdata;
                break;
            case GenericCode:
                space = AddressSpace::Code;
                break;
            default:
                return fail("generic pointer with an unknown space tag in \"" + text_ + "\"");
            }
        }
        return Place{place.Type->Element, Location{space, address, {}}, {}};
    }

    // The result is a computed pointer with no location of its own, so taking the address of an
    // address fails on the first test.
    std::optional<Place> addressOf(const Place &place) {
        if (!place.Where || place.Where->Space == AddressSpace::Register ||
            place.Where->Space == AddressSpace::Bit || place.Where->Space == AddressSpace::Sfr)
            return fail("&: \"" + text_ + "\" has no address in memory");
        // Internal RAM is reached through idata pointers, which reach all of it.
        AddressSpace space = place.Where->Space;
        if (space == AddressSpace::Data)
            space = AddressSpace::Idata;
        // The program's records need not hold a pointer type to this target, so one is built here;
        // the shared pointer keeps it alive in the returned Value.
        auto pointer = std::make_shared<Type>();
        pointer->Kind = TypeKind::Pointer;
        pointer->PointsInto = space;
        pointer->Element = place.Type;
        const uint32_t address = place.Where->Address;
        std::vector<uint8_t> bytes = {static_cast<uint8_t>(address)};
        // The pointer is as wide as its space requires: 0x1234 becomes 34 12 in two bytes, while a
        // one-byte pointer keeps just the low byte.
        if (Types_Size(*pointer, info_) == 2)
            bytes.push_back(static_cast<uint8_t>(address >> 8));
        return Place{pointer, std::nullopt, bytes};
    }

    // Fills bytes and records a reason on failure. For registers the address list decides how many
    // bytes are read, and size is not consulted.
    bool load(const Location &where, int size, std::vector<uint8_t> *bytes) {
        bytes->clear();
        if (where.Space == AddressSpace::Register) {
            // One read per register, as the registers of a value need not be neighbours or in
            // ascending order.
            for (const uint32_t reg : where.RegisterAddresses) {
                std::vector<uint8_t> one;
                if (!read_(AddressSpace::Register, reg, 1, &one) || one.size() != 1) {
                    fail("cannot read the registers of \"" + text_ + "\"");
                    return false;
                }
                bytes->push_back(one[0]);
            }
            return true;
        }
        // A reader that succeeds with too few or too many bytes counts as failed, since later
        // steps index the bytes by the size of the type.
        if (read_(where.Space, where.Address, static_cast<size_t>(size), bytes) &&
            bytes->size() == static_cast<size_t>(size))
            return true;
        char what[48];
        std::snprintf(what, sizeof what, "cannot read %d bytes at 0x%04x", size,
                      static_cast<unsigned>(where.Address));
        fail(std::string(what) + " for \"" + text_ + "\"");
        return false;
    }

    // The references belong to the caller, so an Evaluator must not outlive the call that created
    // it.
    const DebugInfo &info_;
    const std::string &text_;
    std::optional<uint16_t> pc_;
    const MemoryReader &read_;
    // Index of the next unread character, at most text_.size().
    size_t at_ = 0;
    std::string error_;
};

} // namespace

std::optional<Value> Expressions_Evaluate(const DebugInfo &info, const std::string &expression,
                                          std::optional<uint16_t> pc, const MemoryReader &read,
                                          std::string *error) {
    // A fresh Evaluator for each call, because the cursor and the recorded error serve a single
    // run.
    return Evaluator(info, expression, pc, read).Run(error);
}

} // namespace debuginfo
