#pragma once
// eventtrace's logging callbacks: each call is one numbered console line,
// and each window shows the latest event of every recorded kind it received.
#include <cstdarg>

// Filled by main as the windows are created; the callbacks pick a window's
// record slot by them.
extern int mainWindow;
extern int secondWindow;
extern int subWindow;
extern int subSubWindow;

void traceDisplay(void);
void traceReshape(int width, int height);
void tracePosition(int x, int y);
void traceKeyboard(unsigned char key, int x, int y);
void traceKeyboardUp(unsigned char key, int x, int y);
void traceSpecial(int key, int x, int y);
void traceSpecialUp(int key, int x, int y);
void traceJoystick(unsigned int buttons, int x, int y, int z);
void traceMouse(int button, int state, int x, int y);
void traceMouseWheel(int wheel, int direction, int x, int y);
void traceMotion(int x, int y);
void tracePassiveMotion(int x, int y);
void traceEntry(int state);
void traceClose(void);
void traceOverlayDisplay(void);
void traceVisibility(int state);
void traceWindowStatus(int state);
void traceSpaceballMotion(int x, int y, int z);
void traceSpaceballRotate(int x, int y, int z);
void traceSpaceballButton(int button, int state);
void traceDials(int dial, int value);
void traceButtonBox(int button, int state);
void traceTabletMotion(int x, int y);
void traceTabletButton(int button, int state, int x, int y);

void traceMenu(int value);
void traceMenuDestroy(void);
void traceMenuStatus(int status, int x, int y);
void traceMenuState(int state);

void traceIdle(void);

void traceWarning(const char *format, va_list arguments);
void traceError(const char *format, va_list arguments);
