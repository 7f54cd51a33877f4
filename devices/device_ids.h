#pragma once
// Window messages and timers of the external-device pages; they keep their numbers.
#include "ui/messages_ids.h"

inline constexpr unsigned UM_ADD_DEVICE = 0x4B5;
inline constexpr unsigned UM_SET_DEVICE_COMMAND = 0x4B6;
inline constexpr unsigned UM_DEVICE_FILE = 0x4B8;
inline constexpr unsigned UM_SEND_SERVER_REQUEST = 0x4BD;
inline constexpr unsigned UM_SCENE_PLAY_STATE = 0x4BE;
inline constexpr unsigned UM_UPDATE_SERVER_INFO = 0x4BF;
inline constexpr unsigned UM_ENABLE_SCENE_BUTTONS = 0x4C0;
inline constexpr unsigned UM_SCENES_UPDATED = 0x499;
inline constexpr unsigned UM_PLAYER_BUTTON = 0x501;
inline constexpr unsigned UM_DEVICE_AUTO_INQUIRE = 0x601;
inline constexpr unsigned UM_DEVICE_SHOW_SCENES = 0x602;

// wParam of UM_DEVICE_FILE: what the media-server page does with the device
// file (lParam: the path, none for DEVFILE_CLEAR).
inline constexpr int DEVFILE_LOAD = 1209;
inline constexpr int DEVFILE_SAVE = 1210;
inline constexpr int DEVFILE_CLEAR = 1211;

inline constexpr unsigned IDT_OPEN_DEVICE = 2432;
inline constexpr unsigned IDT_COMMAND_TAKE = 2433;
inline constexpr unsigned IDT_RECONNECT_DEVICES = 2434;
inline constexpr unsigned IDT_DEVICE_POLL = 43965;  // + device index
inline constexpr unsigned IDT_SCENE_INQUIRY_TIMEOUT = 1376;
inline constexpr unsigned IDT_SCENE_SCROLL = 2448;
inline constexpr unsigned IDT_SCENE_REBUILD = 2449;
inline constexpr unsigned IDT_SCENE_UNLOCK = 2450;

// Dialog ids.
inline constexpr unsigned IDD_MEDIA_SERVER = 315;
inline constexpr unsigned IDD_SERVER_SCENES = 342;
inline constexpr unsigned IDD_SCENE_GRID = 344;

// Project and preset operations go to the main window with UM_PROJECT_OP and
// PRJOP_LOAD_PRESET of ui/shell_messages.h.
