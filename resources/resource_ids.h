/* Ids of the program's resources, shared by parvel.rc and the code, and the
   program's own window message and menu ids. The end-to-end cases read the
   numbers from here too (tests/e2e/resource_ids.py): each is written once. */
#pragma once

#define IDI_PARVEL 101
#define IDI_PARVEL_ALT 102
#define IDD_INPUTBOX 103
#define IDR_TRAYMENU 109

#define ID_TRAY_PAUSE 40001
#define ID_TRAY_EXIT 40002

/* The items the program adds to its main window's system menu. */
#define ID_SYS_PAUSE 1
#define ID_SYS_RESUME 2

/* The tray icon's callback message (the system's first user message + 1). */
#define MSG_TRAY_CALLBACK 0x0401

#define ID_INPUT_EDIT 1000
#define ID_INPUT_PROMPT 1001
#define ID_INPUT_OK 1002

/* String table ids. */
#define IDS_REGISTER_FAILED 1
#define IDS_CREATE_FAILED 2
#define IDS_CANNOT_OPEN_SCRIPT 3
#define IDS_BAD_VARIABLES 4
#define IDS_UNKNOWN_COMMAND 5
#define IDS_WRONG_PARAM_COUNT 6
#define IDS_CANNOT_RUN 7
#define IDS_LABEL_NOT_FOUND 8
#define IDS_STACK_UNDERFLOW 9
#define IDS_SHUTDOWN_DENIED 10
#define IDS_ERROR_CAPTION 11
#define IDS_NESTED_TOO_DEEP 12
#define IDS_OUT_OF_MEMORY 13
/* A script whose blocks do not pair, refused at its start. */
#define IDS_BLOCK_CLOSE_UNPAIRED 14
#define IDS_BLOCK_OPEN_UNPAIRED 15
#define IDS_ELSE_WITHOUT_IF 16
#define IDS_BAD_ELSE 17
#define IDS_TEXT_AFTER_BLOCK_END 18
#define IDS_BLOCK_WITHOUT_IF 19
