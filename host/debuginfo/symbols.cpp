/*
 * Resolves names against the symbol records as seen from a code address, and lists symbols or
 * functions by pattern. The address is turned into a function, and a rank for each symbol relative
 * to that function settles both which one a lookup picks and how the visible ones are ordered.
 * Results are pointers into the DebugInfo, so they last only as long as its vectors are unchanged.
 */
#include "host/debuginfo/symbols.h"

#include "host/debuginfo/functions.h"

#include <algorithm>
#include <regex>

namespace debuginfo {

namespace {

// The module is compared too, as static functions of one name may exist in several modules.
// Without a function no local qualifies.
bool isLocalOf(const Symbol &symbol, const Function *function) {
    return function && symbol.Scope == SymbolScope::Local && symbol.Function == function->Name &&
           symbol.Module == function->Module;
}

// Without a function the statics of every module qualify, so that names can still be found when no
// code address is known.
bool isStaticOf(const Symbol &symbol, const Function *function) {
    return symbol.Scope == SymbolScope::File && (!function || symbol.Module == function->Module);
}

// Locals first, then statics, then globals: the order in which C resolves a name.
int rank(const Symbol &symbol, const Function *function) {
    if (isLocalOf(symbol, function))
        return 0;
    if (isStaticOf(symbol, function))
        return 1;
    // -1 marks a symbol that is out of sight: a local of another function or a static of another
    // module.
    return symbol.Scope == SymbolScope::Global ? 2 : -1;
}

// Searches anywhere in the name, so "ain" finds main; anchors are up to the pattern. A malformed
// pattern sets error and leaves found as it was.
template <typename Item, typename NameOf>
bool matching(const std::vector<Item> &items, const std::string &pattern, NameOf nameOf,
              std::vector<const Item *> *found, std::string *error) {
    std::regex expression;
    try {
        expression = std::regex(pattern);
    } catch (const std::regex_error &bad) {
        *error = "bad regular expression '" + pattern + "': " + bad.what();
        return false;
    }
    found->clear();
    for (const Item &item : items)
        if (std::regex_search(nameOf(item), expression))
            found->push_back(&item);
    // Sorted by name, with equal names left in record order.
    std::stable_sort(found->begin(), found->end(),
                     [&](const Item *a, const Item *b) { return nameOf(*a) < nameOf(*b); });
    return true;
}

} // namespace

const Symbol *Symbols_Lookup(const DebugInfo &info, const std::string &name,
                             std::optional<uint16_t> pc, std::string *refusal) {
    const Function *function = pc ? Functions_At(info, *pc) : nullptr;
    const Symbol *best = nullptr;
    for (const Symbol &symbol : info.Symbols) {
        if (symbol.Name != name)
            continue;
        // A lower rank replaces the best so far, so a local x hides a global x whichever is
        // recorded first. On equal rank the earlier record stays, except between locals, where
        // Level decides.
        const int order = rank(symbol, function);
        // Without live ranges, of two locals of one name the outer one is taken.
        if (order >= 0 &&
            (!best || order < rank(*best, function) ||
             (order == 0 && rank(*best, function) == 0 && symbol.Level < best->Level)))
            best = &symbol;
    }
    if (best)
        return best;
    constexpr const char *overlaid = "an overlaid function whose locals SDCC does not "
                                     "describe: compile with --nooverlay or #pragma nooverlay";
    bool inOverlaid = false;
    // No typed symbol fits, but the name may be a local known just by its address. That deserves a
    // more precise refusal than an unknown name.
    for (const UntypedLocal &local : info.UntypedLocals) {
        if (function && local.Function == function->Name && local.Module == function->Module)
            inOverlaid = true;
        // Without a function, a local of that name in any function is enough to explain the
        // refusal.
        if (local.Name == name && (!function || local.Function == function->Name)) {
            *refusal = name + " is a local of " + local.Function + ", " + overlaid;
            return nullptr;
        }
    }
    *refusal = "no symbol \"" + name + "\" in the current context";
    // Its register parameters leave no trace at all: the name may still be one of them.
    if (inOverlaid)
        *refusal += "; " + function->Name + " is " + overlaid;
    return nullptr;
}

std::vector<const Symbol *> Symbols_Visible(const DebugInfo &info, std::optional<uint16_t> pc) {
    const Function *function = pc ? Functions_At(info, *pc) : nullptr;
    std::vector<const Symbol *> visible;
    for (const Symbol &symbol : info.Symbols)
        if (rank(symbol, function) >= 0)
            visible.push_back(&symbol);
    // A stable sort keeps record order within each rank: locals, then statics, then globals.
    std::stable_sort(visible.begin(), visible.end(), [&](const Symbol *a, const Symbol *b) {
        return rank(*a, function) < rank(*b, function);
    });
    return visible;
}

bool Symbols_Matching(const DebugInfo &info, const std::string &pattern,
                      std::vector<const Symbol *> *found, std::string *error) {
    if (!matching(
            info.Symbols, pattern, [](const Symbol &s) { return s.Name; }, found, error))
        return false;
    // Locals are dropped afterwards, since the pattern search runs over all symbols and knows
    // nothing of scopes.
    std::erase_if(*found, [](const Symbol *s) { return s->Scope == SymbolScope::Local; });
    return true;
}

bool Functions_Matching(const DebugInfo &info, const std::string &pattern,
                        std::vector<const Function *> *found, std::string *error) {
    return matching(
        info.Functions, pattern, [](const Function &f) { return f.Name; }, found, error);
}

} // namespace debuginfo
