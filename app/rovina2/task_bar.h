// rovina2's task bar: the platform's window of class "HHTaskBar", found by name and shown or
// hidden.
#pragma once

void ShowTaskBarWindow();
void HideTaskBarWindow();
