// ProgramWindow: the window the program opens, its size and the icon it
// shows. The data generator draws the pictures that fill the window and the
// icon from the same constants, without the program object around them.
// Constants only, so any thread may read them.
#ifndef QB_PROGRAMWINDOW_H
#define QB_PROGRAMWINDOW_H

constexpr int WINDOW_WIDTH = 704;
constexpr int WINDOW_HEIGHT = 480;
// In the data set; the window opens without an icon when it is missing.
constexpr const char* WINDOW_ICON = "images/icon.png";

#endif
