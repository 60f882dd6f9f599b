/* Registers with known values at a halt, and a computation that uses whatever the
   debugger changed them to before the program runs on. */
#include <8051.h>

__xdata unsigned char result[5];

void use_registers(void) __naked {
    __asm
        mov sp, #0x40           ; clear of bank 1, which the monitor's pushes would hit
        mov psw, #0x00
        mov r0, #0x30
        mov r1, #0x31
    _bank0_here::
        mov psw, #0x08          ; bank 1
        mov r0, #0x10
        mov r1, #0x11
        mov r2, #0x12
        mov r3, #0x13
        mov r4, #0x14
        mov r5, #0x15
        mov r6, #0x16
        mov r7, #0x17
        mov b, #0x0B
        mov dptr, #0x1234
        mov a, #0x5A
    _edit_here::
        mov r4, a               ; keep the accumulator
        add a, r2               ; A + R2
        mov r5, dpl
        mov r6, dph
        mov r7, b
        mov dptr, #_result
        movx @dptr, a           ; result[0] = A + R2
        inc dptr
        mov a, r5
        movx @dptr, a           ; result[1] = DPL
        inc dptr
        mov a, r6
        movx @dptr, a           ; result[2] = DPH
        inc dptr
        mov a, r7
        movx @dptr, a           ; result[3] = B
        inc dptr
        mov a, psw
        anl a, #0x18
        movx @dptr, a           ; result[4] = the bank bits
        mov psw, #0
    _done::
        sjmp _done
    __endasm;
}

void main(void) {
    use_registers();
}
