#pragma once
// The version check at every start. It runs beside the shown main window, never
// holding it: when the answer offers a new version, the new-version window appears
// over the main window. When that window closes with the program to end (a required
// update declined, or an update started), the main window is closed the ordinary way,
// so the open photo's adjustments and the settings are saved before the program ends.
class QWidget;

void StartStartupUpdateCheck(QWidget& mainWindow);
