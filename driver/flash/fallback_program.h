// A small known program for a chip whose flash failed verification.
#pragma once

// Erases the flash and writes a program that stores 0A0h at external address 05h and 80h
// at 0073h, then loops. No result: it runs only after a failure already reported.
void WriteFallbackProgram();
