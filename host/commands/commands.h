// The command groups' entries into the command table.
#pragma once

#include "host/command_table.h"
#include "host/result_fields.h"

// target_commands.cpp
CommandAction Target_PrepareConnect(const CommandArguments &arguments, std::string *error);
CommandAction Target_PrepareReset(const CommandArguments &arguments, std::string *error);
CommandAction Target_PrepareHelp(const CommandArguments &arguments, std::string *error);

// chip_commands.cpp
// The emulator's status bits, for a command's result.
ResultRecord Commands_StatusRecord(bool ready, bool interrupt, bool reset, bool inIce);
CommandAction Chip_PrepareShow(const CommandArguments &arguments, std::string *error);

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

// source_support.cpp
#include <cstdint>
// False with a reason when text is an address that is not a code address; names and lines
// are resolved when the command runs, against the symbols loaded by then.
bool Commands_CheckLocation(const std::string &text, std::string *error);
// Resolves a location, says where a line without code moved to; false, said on stderr.
bool Commands_Location(Session &session, const char *word, const std::string &text,
                       uint16_t *address);
struct PlaceDescription;
// A place's function, file and line, as far as they are known, for a command's result.
ResultRecord Commands_PlaceRecord(const PlaceDescription &place);
// The PC for a tool, and with symbols: where the program stopped (header: with its frame line), as
// gdb says it.
void Commands_ShowStop(Session &session, uint16_t pc, bool header);

// breakpoint_commands.cpp
CommandAction Breakpoints_PrepareBreak(const CommandArguments &arguments, std::string *error);
CommandAction Breakpoints_PrepareDelete(const CommandArguments &arguments, std::string *error);
CommandAction Breakpoints_PrepareList(const CommandArguments &arguments, std::string *error);

// execution_commands.cpp
CommandAction Execution_PrepareStepInstruction(const CommandArguments &arguments,
                                               std::string *error);
CommandAction Execution_PrepareStep(const CommandArguments &arguments, std::string *error);
CommandAction Execution_PrepareNext(const CommandArguments &arguments, std::string *error);
CommandAction Execution_PrepareFinish(const CommandArguments &arguments, std::string *error);
CommandAction Execution_PrepareGo(const CommandArguments &arguments, std::string *error);
CommandAction Execution_PrepareStop(const CommandArguments &arguments, std::string *error);

// script_commands.cpp
CommandAction Script_PrepareSource(const CommandArguments &arguments, std::string *error);

// port_commands.cpp
CommandAction Ports_PrepareList(const CommandArguments &arguments, std::string *error);

// data_commands.cpp
CommandAction Data_PreparePrint(const CommandArguments &arguments, std::string *error);
CommandAction Data_PreparePrintHex(const CommandArguments &arguments, std::string *error);
CommandAction Data_PrepareSet(const CommandArguments &arguments, std::string *error);
CommandAction Data_PrepareInfo(const CommandArguments &arguments, std::string *error);

// source_commands.cpp
CommandAction Source_PrepareSymbols(const CommandArguments &arguments, std::string *error);
CommandAction Source_PrepareList(const CommandArguments &arguments, std::string *error);
CommandAction Source_PrepareDisassemble(const CommandArguments &arguments, std::string *error);
CommandAction Source_PrepareWhere(const CommandArguments &arguments, std::string *error);

// flash_commands.cpp
CommandAction Flash_PrepareDownload(const CommandArguments &arguments, std::string *error);
CommandAction Flash_PrepareVerify(const CommandArguments &arguments, std::string *error);
CommandAction Flash_PrepareErase(const CommandArguments &arguments, std::string *error);

// dump_commands.cpp
CommandAction Dump_PrepareSave(const CommandArguments &arguments, std::string *error);
