// The download's message boxes.
#pragma once

// A failure: stop icon, OK button.
void Flash_Alert(const char *text);
// A refusal the user can mend: exclamation icon, OK button.
void Flash_Warn(const char *text);

// Texts shared by several steps.
inline constexpr char Alert_StopTimeout[] =
    "Wait Stop MCU timeout, pls check MCU and COM port status!";
inline constexpr char Alert_DoneTimeout[] =
    "Wait CMD Finish timeout, pls check MCU and COM port status!";
