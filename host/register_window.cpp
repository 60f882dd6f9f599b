/*
 * Finds, formats and writes the driver's register items in place, through a header the class
 * doesn't own. Item pointers handed out point into that header's array, so they are good only as
 * long as it is. The free functions turn the fixed-size name and text fields into strings for
 * lookup and display.
 */
#include "host/register_window.h"

#include <cctype>
#include <cstring>

void RegisterWindow::Refresh() { header_->Format(header_->Items, RegView_Refresh); }

void RegisterWindow::FormatAll() {
    for (uint32_t i = 0; i < header_->ItemCount; ++i)
        header_->Format(&header_->Items[i], 0);
}

std::vector<RegViewItem *> RegisterWindow::Items() {
    std::vector<RegViewItem *> items;
    for (uint32_t i = 0; i < header_->ItemCount; ++i)
        if (header_->Items[i].Name[0] != '\0')
            items.push_back(&header_->Items[i]);
    return items;
}

RegViewItem *RegisterWindow::Find(const std::string &name) {
    const std::string wanted = RegisterWindow_Key(name);
    if (wanted.empty())
        return nullptr;
    for (RegViewItem *item : Items())
        if (RegisterWindow_Key(RegisterWindow_Name(*item)) == wanted)
            return item;
    return nullptr;
}

bool RegisterWindow::Write(RegViewItem *item, uint32_t value) {
    // Little-endian like the driver: an 8- or 16-bit item reads the low bytes.
    return header_->Write(item, &value) != 0;
}

std::string RegisterWindow_Key(const std::string &name) {
    std::string key;
    for (char c : name)
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The "$" goes first, then the blanks before it: "PC  $" becomes "pc". A name that is just "$"
    // keeps it.
    if (key.size() >= 2 && key.back() == '$')
        key.pop_back();
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    return key;
}

std::string RegisterWindow_Name(const RegViewItem &item) {
    // strnlen stops at the field's end, so a name that fills it needs no terminating zero.
    return std::string(item.Name, strnlen(item.Name, sizeof item.Name));
}

std::string RegisterWindow_Line(const RegViewItem &item) {
    std::string line = RegisterWindow_Name(item);
    // Values line up at column 8: "dptr" gets four blanks, while a name of 8 or more characters
    // gets one.
    line.resize(line.size() < 8 ? 8 : line.size() + 1, ' ');
    line += std::string(item.Text, strnlen(item.Text, sizeof item.Text));
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}
