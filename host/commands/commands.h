// The command groups' entries into the command table.
#pragma once

#include "host/command_table.h"

// target_commands.cpp
CommandAction Target_PrepareConnect(const CommandArguments &arguments, std::string *error);
CommandAction Target_PrepareReset(const CommandArguments &arguments, std::string *error);
CommandAction Target_PrepareHelp(const CommandArguments &arguments, std::string *error);

// memory_commands.cpp
CommandAction Memory_PrepareRead(const CommandArguments &arguments, std::string *error);
CommandAction Memory_PrepareWrite(const CommandArguments &arguments, std::string *error);

// register_commands.cpp
struct RegViewHeader;
// The register window the driver handed over at connect; null, said on stderr, without one.
RegViewHeader *Commands_RegisterView(Session &session, const char *word);
class RegisterWindow;
// Reads the registers into the window and formats every item; false when the probe did not
// answer.
bool Commands_Redraw(Session &session, RegisterWindow &window);
CommandAction Registers_PrepareShow(const CommandArguments &arguments, std::string *error);
CommandAction Registers_PrepareSet(const CommandArguments &arguments, std::string *error);

// breakpoint_commands.cpp
CommandAction Breakpoints_PrepareBreak(const CommandArguments &arguments, std::string *error);
CommandAction Breakpoints_PrepareDelete(const CommandArguments &arguments, std::string *error);
CommandAction Breakpoints_PrepareList(const CommandArguments &arguments, std::string *error);

// execution_commands.cpp
CommandAction Execution_PrepareStep(const CommandArguments &arguments, std::string *error);
CommandAction Execution_PrepareGo(const CommandArguments &arguments, std::string *error);
CommandAction Execution_PrepareStop(const CommandArguments &arguments, std::string *error);

// script_commands.cpp
CommandAction Script_PrepareSource(const CommandArguments &arguments, std::string *error);

// port_commands.cpp
CommandAction Ports_PrepareList(const CommandArguments &arguments, std::string *error);

// flash_commands.cpp
CommandAction Flash_PrepareDownload(const CommandArguments &arguments, std::string *error);
CommandAction Flash_PrepareVerify(const CommandArguments &arguments, std::string *error);
CommandAction Flash_PrepareErase(const CommandArguments &arguments, std::string *error);
