// Numbers of the driver's dialog templates, their controls and bitmaps, shared by the
// resource script and the code.
#pragma once

#define IDD_TARGET_SETUP 5000
#define IDD_MODELESS 5001
#define IDD_FLASH_SETUP 5002

#define IDC_ERASE_FLASH 5003
#define IDC_PROGRAM_FLASH 5004
#define IDC_VERIFY_FLASH 5005
#define IDC_PORT_LIST 5010
#define IDC_RATE_LIST 5011

#define IDB_DOWNLOAD 5005
#define IDB_LOGO 5007
