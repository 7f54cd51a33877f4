#pragma once
// The application object: carries the program from start to end.
class CZEB_T1App {
 public:
  // Start-up: single instance, settings file and language, crash dump, sockets check, then the
  // main window's modal run. Returns false on every path (the program ends after it).
  bool InitInstance();
  // Shut-down; the process's exit code.
  int ExitInstance();

  // Constructs the main window, runs it modally with g_pMainDlg pointing to it, and clears
  // g_pMainDlg before the window object goes.
  static void RunMainWindow();
  // A UDP socket can be made (the program's network start-up check).
  static bool SocketsAvailable();
  // Maps the Arial the layouts are measured in onto the installed metric-compatible font.
  static void InstallFontSubstitutes();
  // Makes Arial (at the platform's default size) the font of whatever is given none.
  static void InstallDefaultFont();
  // Loads the default font's face and text shaper.
  static void LoadFirstFontFace();
  // SIGTERM, SIGINT and SIGHUP close the main window the way its close button
  // does (the device link ends first); the signal itself only wakes the UI thread.
  static void InstallTerminationHandler();
};

// The one instance name of the program.
inline constexpr char kInstanceName[] = "ZEB_P4";
