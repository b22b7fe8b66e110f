#pragma once

namespace tavio::app {

// Opens the main window on the embedded interface and runs until it is closed.
// Without a display, prints how to use the program instead.
int runDesktop(int argc, char** argv);

}  // namespace tavio::app
