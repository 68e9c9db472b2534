#pragma once
// The launcher's window records: the main window record, which exists for the
// whole run (its native window is created later), and the binding of the
// skinned-window table to the launcher's state record.
namespace Nivra {

class MainWindow;

// The main window record of LauncherState, made on first use.
MainWindow& GetLauncherMainWindow();
// Makes the skinned windows use LauncherState's window table and boss-key values.
void BindLauncherWindows();

}  // namespace Nivra
