/*
 * Forwards opening, closing and physical reads to the port driver, while port bytes go straight
 * through the processor's in and out instructions, which fault unless access was granted first.
 */
#include "win32_port_system.h"

#include "port_driver.h"

bool Win32PortSystem::Open() { return PortDriver_Open(); }

void Win32PortSystem::Close() { PortDriver_Close(); }

bool Win32PortSystem::ReadPhysDword(uint32_t physicalAddress, uint32_t &value) {
    return PortDriver_ReadPhysDword(physicalAddress, value);
}

uint8_t Win32PortSystem::In(uint16_t port) {
    uint8_t value;
    // "Nd" allows an immediate port number below 256 and otherwise uses DX.
    asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
}

void Win32PortSystem::Out(uint16_t port, uint8_t value) {
    asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port));
}
