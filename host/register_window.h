// The register window the driver described at connect, drawn as text.
#pragma once

#include "driver/register_view.h"

#include <string>
#include <vector>

class RegisterWindow {
  public:
    explicit RegisterWindow(RegViewHeader *header) : header_(header) {}

    // Reads the registers from the target into the window's copy.
    void Refresh();
    // Formats every item as the window would before drawing it.
    void FormatAll();
    // The named item (as the window shows it, any case, the " $" of the PC items optional),
    // or null.
    RegViewItem *Find(const std::string &name);
    bool Write(RegViewItem *item, uint32_t value);
    // The items that have a name, in window order.
    std::vector<RegViewItem *> Items();

  private:
    RegViewHeader *header_;
};

// How a name is looked up: lower case, without the trailing " $" of the PC items.
std::string RegisterWindow_Key(const std::string &name);
// "dptr" or "PC  $", without the window's padding.
std::string RegisterWindow_Name(const RegViewItem &item);
// "dptr    0x1234", as one line of the window.
std::string RegisterWindow_Line(const RegViewItem &item);
