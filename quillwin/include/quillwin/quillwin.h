/*
 * Quillwin: a windowing and input toolkit for OpenGL programs on X11/GLX,
 * offering the GLUT programming interface with its common extensions.
 *
 * Constant values are the interface's published ones, so programs written
 * for that interface build against this header unchanged.
 */
#ifndef QUILLWIN_QUILLWIN_H
#define QUILLWIN_QUILLWIN_H

#include <stdarg.h>
#include <GL/gl.h>
#include <GL/glu.h>

#if defined(__GNUC__)
/* Keeps these functions exported from a shared library even when it is built with hidden
   visibility as the default. */
#define QW_API __attribute__((visibility("default")))
#else
#define QW_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Lets a program test at compile time which toolkit's header it has. */
#define QUILLWIN 1
/* Programs compare this with #if to learn which level of the interface they can call. */
#define GLUT_API_VERSION 4

/* Special keys */
#define GLUT_KEY_F1 0x0001
/* F1 to F12 are consecutive, and programs may rely on it: typeprobe subtracts GLUT_KEY_F1 to index
   a table of names. */
#define GLUT_KEY_F2 0x0002
#define GLUT_KEY_F3 0x0003
#define GLUT_KEY_F4 0x0004
#define GLUT_KEY_F5 0x0005
#define GLUT_KEY_F6 0x0006
#define GLUT_KEY_F7 0x0007
#define GLUT_KEY_F8 0x0008
#define GLUT_KEY_F9 0x0009
#define GLUT_KEY_F10 0x000A
#define GLUT_KEY_F11 0x000B
#define GLUT_KEY_F12 0x000C
/* These codes overlap character codes: 0x64 is also 'd'. The two kinds of key stay apart because
   special keys go to the callbacks of glutSpecialFunc and glutSpecialUpFunc, characters to those
   of glutKeyboardFunc and glutKeyboardUpFunc. */
#define GLUT_KEY_LEFT 0x0064
#define GLUT_KEY_UP 0x0065
#define GLUT_KEY_RIGHT 0x0066
#define GLUT_KEY_DOWN 0x0067
#define GLUT_KEY_PAGE_UP 0x0068
#define GLUT_KEY_PAGE_DOWN 0x0069
#define GLUT_KEY_HOME 0x006A
#define GLUT_KEY_END 0x006B
#define GLUT_KEY_INSERT 0x006C
#define GLUT_KEY_NUM_LOCK 0x006D
#define GLUT_KEY_BEGIN 0x006E
#define GLUT_KEY_DELETE 0x006F
/* Modifier keys as keys in their own right, with left and right told apart. The GLUT_ACTIVE_ bits
   do not make that distinction. */
#define GLUT_KEY_SHIFT_L 0x0070
#define GLUT_KEY_SHIFT_R 0x0071
#define GLUT_KEY_CTRL_L 0x0072
#define GLUT_KEY_CTRL_R 0x0073
#define GLUT_KEY_ALT_L 0x0074
#define GLUT_KEY_ALT_R 0x0075
#define GLUT_KEY_SUPER_L 0x0076
#define GLUT_KEY_SUPER_R 0x0077

/* Mouse buttons and states */
#define GLUT_LEFT_BUTTON 0x0000
#define GLUT_MIDDLE_BUTTON 0x0001
#define GLUT_RIGHT_BUTTON 0x0002
/* Pressed is 0 and released is 1, so a state must be compared with GLUT_DOWN; testing it as a
   truth value gives the opposite answer. */
#define GLUT_DOWN 0x0000
#define GLUT_UP 0x0001
/* State for the entry callback: the pointer has left the window. It has nothing to do with
   GLUT_LEFT_BUTTON, though both are 0. */
#define GLUT_LEFT 0x0000
#define GLUT_ENTERED 0x0001

/* Display mode bits */
#define GLUT_RGB 0x0000
/* GLUT_RGB, GLUT_RGBA and GLUT_SINGLE are all 0: they document a choice but set no bit. A mode is
   RGBA when GLUT_INDEX is absent and single-buffered when GLUT_DOUBLE is absent; testing for the
   zero names with & always fails. */
#define GLUT_RGBA 0x0000
#define GLUT_INDEX 0x0001
#define GLUT_SINGLE 0x0000
#define GLUT_DOUBLE 0x0002
#define GLUT_ACCUM 0x0004
#define GLUT_ALPHA 0x0008
/* Bits are combined with |. turntable's RGB, double and depth mode is 0x0000 | 0x0002 | 0x0010,
   that is 0x0012. */
#define GLUT_DEPTH 0x0010
#define GLUT_STENCIL 0x0020
#define GLUT_MULTISAMPLE 0x0080
#define GLUT_STEREO 0x0100
#define GLUT_LUMINANCE 0x0200
#define GLUT_CAPTIONLESS 0x0400
#define GLUT_BORDERLESS 0x0800
#define GLUT_SRGB 0x1000

/* Menu usage */
#define GLUT_MENU_NOT_IN_USE 0x0000
/* Passed to the callbacks that report menu use, so a program can hold back changes to menus while
   one is open. */
#define GLUT_MENU_IN_USE 0x0001
#define GLUT_NOT_VISIBLE 0x0000
#define GLUT_VISIBLE 0x0001

/* Window status */
#define GLUT_HIDDEN 0x0000
/* States for glutWindowStatusFunc, finer than the visible or not visible pair of
   glutVisibilityFunc. */
#define GLUT_FULLY_RETAINED 0x0001
#define GLUT_PARTIALLY_RETAINED 0x0002
#define GLUT_FULLY_COVERED 0x0003

/* Colour index components */
#define GLUT_RED 0x0000
/* Component selectors for glutGetColor, not bits to be combined. */
#define GLUT_GREEN 0x0001
#define GLUT_BLUE 0x0002

/* Layers */
#define GLUT_NORMAL 0x0000
#define GLUT_OVERLAY 0x0001

/* Bitmap and stroke fonts: opaque handles */
#define GLUT_STROKE_ROMAN ((void *)0x0000)
/* Font handles are small numbers cast to pointers and must not be dereferenced. GLUT_STROKE_ROMAN
   is 0, the null pointer, so null cannot be used to mean "no font". */
#define GLUT_STROKE_MONO_ROMAN ((void *)0x0001)
/* The GLUT_BITMAP_ handles belong with the glutBitmap functions and the GLUT_STROKE_ ones with the
   glutStroke functions; both are void *, so the compiler cannot catch a mix-up. */
#define GLUT_BITMAP_9_BY_15 ((void *)0x0002)
#define GLUT_BITMAP_8_BY_13 ((void *)0x0003)
#define GLUT_BITMAP_TIMES_ROMAN_10 ((void *)0x0004)
#define GLUT_BITMAP_TIMES_ROMAN_24 ((void *)0x0005)
#define GLUT_BITMAP_HELVETICA_10 ((void *)0x0006)
#define GLUT_BITMAP_HELVETICA_12 ((void *)0x0007)
#define GLUT_BITMAP_HELVETICA_18 ((void *)0x0008)

/* glutGet */
#define GLUT_WINDOW_X 0x0064
/* In decimal, the queries fall into blocks: the current window from 100, the screen from 200,
   menus from 300, initial settings from 500, elapsed time at 700. The numbers are part of the
   interface, so existing ones must not be moved. */
#define GLUT_WINDOW_Y 0x0065
#define GLUT_WINDOW_WIDTH 0x0066
#define GLUT_WINDOW_HEIGHT 0x0067
#define GLUT_WINDOW_BUFFER_SIZE 0x0068
#define GLUT_WINDOW_STENCIL_SIZE 0x0069
#define GLUT_WINDOW_DEPTH_SIZE 0x006A
#define GLUT_WINDOW_RED_SIZE 0x006B
#define GLUT_WINDOW_GREEN_SIZE 0x006C
#define GLUT_WINDOW_BLUE_SIZE 0x006D
#define GLUT_WINDOW_ALPHA_SIZE 0x006E
#define GLUT_WINDOW_ACCUM_RED_SIZE 0x006F
#define GLUT_WINDOW_ACCUM_GREEN_SIZE 0x0070
#define GLUT_WINDOW_ACCUM_BLUE_SIZE 0x0071
#define GLUT_WINDOW_ACCUM_ALPHA_SIZE 0x0072
#define GLUT_WINDOW_DOUBLEBUFFER 0x0073
#define GLUT_WINDOW_RGBA 0x0074
#define GLUT_WINDOW_PARENT 0x0075
#define GLUT_WINDOW_NUM_CHILDREN 0x0076
#define GLUT_WINDOW_COLORMAP_SIZE 0x0077
#define GLUT_WINDOW_NUM_SAMPLES 0x0078
#define GLUT_WINDOW_STEREO 0x0079
#define GLUT_WINDOW_CURSOR 0x007A
/* Screen size in pixels; the _MM pair gives it in millimetres, from which a program can work out
   the dot pitch. */
#define GLUT_SCREEN_WIDTH 0x00C8
#define GLUT_SCREEN_HEIGHT 0x00C9
#define GLUT_SCREEN_WIDTH_MM 0x00CA
#define GLUT_SCREEN_HEIGHT_MM 0x00CB
#define GLUT_MENU_NUM_ITEMS 0x012C
#define GLUT_DISPLAY_MODE_POSSIBLE 0x0190
/* The initial-settings queries read back what the glutInit calls chose for new windows, not the
   state of an existing one. */
#define GLUT_INIT_WINDOW_X 0x01F4
#define GLUT_INIT_WINDOW_Y 0x01F5
#define GLUT_INIT_WINDOW_WIDTH 0x01F6
#define GLUT_INIT_WINDOW_HEIGHT 0x01F7
#define GLUT_INIT_DISPLAY_MODE 0x01F8
/* A count of milliseconds, useful as a difference between two readings, as turntable does for its
   angle and frame rate. An int holds about 24.8 days of them. */
#define GLUT_ELAPSED_TIME 0x02BC
#define GLUT_WINDOW_FORMAT_ID 0x007B

/* glutDeviceGet */
#define GLUT_HAS_KEYBOARD 0x0258
/* Queries for glutDeviceGet. They are kept in their own block from 600, clear of the glutGet
   numbers. */
#define GLUT_HAS_MOUSE 0x0259
#define GLUT_HAS_SPACEBALL 0x025A
#define GLUT_HAS_DIAL_AND_BUTTON_BOX 0x025B
#define GLUT_HAS_TABLET 0x025C
#define GLUT_NUM_MOUSE_BUTTONS 0x025D
#define GLUT_NUM_SPACEBALL_BUTTONS 0x025E
#define GLUT_NUM_BUTTON_BOX_BUTTONS 0x025F
#define GLUT_NUM_DIALS 0x0260
#define GLUT_NUM_TABLET_BUTTONS 0x0261
#define GLUT_DEVICE_IGNORE_KEY_REPEAT 0x0262
#define GLUT_DEVICE_KEY_REPEAT 0x0263
#define GLUT_HAS_JOYSTICK 0x0264
#define GLUT_OWNS_JOYSTICK 0x0265
#define GLUT_JOYSTICK_BUTTONS 0x0266
#define GLUT_JOYSTICK_AXES 0x0267
#define GLUT_JOYSTICK_POLL_RATE 0x0268

/* glutLayerGet */
#define GLUT_OVERLAY_POSSIBLE 0x0320
/* Queries for glutLayerGet, numbered from 800. */
#define GLUT_LAYER_IN_USE 0x0321
#define GLUT_HAS_OVERLAY 0x0322
#define GLUT_TRANSPARENT_INDEX 0x0323
#define GLUT_NORMAL_DAMAGED 0x0324
#define GLUT_OVERLAY_DAMAGED 0x0325

/* glutVideoResizeGet */
#define GLUT_VIDEO_RESIZE_POSSIBLE 0x0384
/* Queries numbered from 900; the DELTA ones concern step sizes, the plain ones the area itself. */
#define GLUT_VIDEO_RESIZE_IN_USE 0x0385
#define GLUT_VIDEO_RESIZE_X_DELTA 0x0386
#define GLUT_VIDEO_RESIZE_Y_DELTA 0x0387
#define GLUT_VIDEO_RESIZE_WIDTH_DELTA 0x0388
#define GLUT_VIDEO_RESIZE_HEIGHT_DELTA 0x0389
#define GLUT_VIDEO_RESIZE_X 0x038A
#define GLUT_VIDEO_RESIZE_Y 0x038B
#define GLUT_VIDEO_RESIZE_WIDTH 0x038C
#define GLUT_VIDEO_RESIZE_HEIGHT 0x038D

/* glutGetModifiers */
#define GLUT_ACTIVE_SHIFT 0x0001
/* Bits of the glutGetModifiers result, to be tested with &. Ctrl and Alt together give 0x0002 |
   0x0004 = 0x0006, so comparing with == misses combinations. */
#define GLUT_ACTIVE_CTRL 0x0002
#define GLUT_ACTIVE_ALT 0x0004
#define GLUT_ACTIVE_SUPER 0x0008

/* Cursors */
#define GLUT_CURSOR_RIGHT_ARROW 0x0000
#define GLUT_CURSOR_LEFT_ARROW 0x0001
#define GLUT_CURSOR_INFO 0x0002
#define GLUT_CURSOR_DESTROY 0x0003
#define GLUT_CURSOR_HELP 0x0004
#define GLUT_CURSOR_CYCLE 0x0005
#define GLUT_CURSOR_SPRAY 0x0006
#define GLUT_CURSOR_WAIT 0x0007
#define GLUT_CURSOR_TEXT 0x0008
#define GLUT_CURSOR_CROSSHAIR 0x0009
#define GLUT_CURSOR_UP_DOWN 0x000A
#define GLUT_CURSOR_LEFT_RIGHT 0x000B
#define GLUT_CURSOR_TOP_SIDE 0x000C
#define GLUT_CURSOR_BOTTOM_SIDE 0x000D
#define GLUT_CURSOR_LEFT_SIDE 0x000E
#define GLUT_CURSOR_RIGHT_SIDE 0x000F
#define GLUT_CURSOR_TOP_LEFT_CORNER 0x0010
#define GLUT_CURSOR_TOP_RIGHT_CORNER 0x0011
#define GLUT_CURSOR_BOTTOM_RIGHT_CORNER 0x0012
#define GLUT_CURSOR_BOTTOM_LEFT_CORNER 0x0013
/* Numbered apart from the shapes above: inherit takes the parent window's cursor, and none hides
   the pointer. */
#define GLUT_CURSOR_INHERIT 0x0064
#define GLUT_CURSOR_NONE 0x0065
#define GLUT_CURSOR_FULL_CROSSHAIR 0x0066

/* Key repeat */
#define GLUT_KEY_REPEAT_OFF 0x0000
/* Modes for glutSetKeyRepeat. glutIgnoreKeyRepeat takes a plain true or false instead. */
#define GLUT_KEY_REPEAT_ON 0x0001
#define GLUT_KEY_REPEAT_DEFAULT 0x0002

/* Joystick buttons */
#define GLUT_JOYSTICK_BUTTON_A 0x0001
/* Bits of the buttons mask given to the joystick callback: A and C held together arrive as 0x0005. */
#define GLUT_JOYSTICK_BUTTON_B 0x0002
#define GLUT_JOYSTICK_BUTTON_C 0x0004
#define GLUT_JOYSTICK_BUTTON_D 0x0008

/* Game mode */
#define GLUT_GAME_MODE_ACTIVE 0x0000
/* Queries for glutGameModeGet. Their small values repeat those of other groups, so they have
   meaning only in that call. */
#define GLUT_GAME_MODE_POSSIBLE 0x0001
#define GLUT_GAME_MODE_WIDTH 0x0002
#define GLUT_GAME_MODE_HEIGHT 0x0003
#define GLUT_GAME_MODE_PIXEL_DEPTH 0x0004
#define GLUT_GAME_MODE_REFRESH_RATE 0x0005
#define GLUT_GAME_MODE_DISPLAY_CHANGED 0x0006

/* Extensions: options for glutSetOption / glutGet */
#define GLUT_ACTION_EXIT 0
/* Values for GLUT_ACTION_ON_WINDOW_CLOSE: end the program, make glutMainLoop return, or carry on.
   The last two matter to programs with work to do after a window closes. */
#define GLUT_ACTION_GLUTMAINLOOP_RETURNS 1
#define GLUT_ACTION_CONTINUE_EXECUTION 2
#define GLUT_CREATE_NEW_CONTEXT 0
/* Values for GLUT_RENDERING_CONTEXT: whether a new window gets a context of its own or uses the
   current one. */
#define GLUT_USE_CURRENT_CONTEXT 1
#define GLUT_FORCE_INDIRECT_CONTEXT 0
/* Values for GLUT_DIRECT_RENDERING. Try accepts an indirect context when no direct one can be had;
   force does not. */
#define GLUT_ALLOW_DIRECT_CONTEXT 1
#define GLUT_TRY_DIRECT_CONTEXT 2
#define GLUT_FORCE_DIRECT_CONTEXT 3

/* Numbered in the window block, although it asks about the toolkit itself: whether glutInit has
   been called. */
#define GLUT_INIT_STATE 0x007C
#define GLUT_ACTION_ON_WINDOW_CLOSE 0x01F9
#define GLUT_WINDOW_BORDER_WIDTH 0x01FA
#define GLUT_WINDOW_BORDER_HEIGHT 0x01FB
/* The same value as GLUT_WINDOW_BORDER_HEIGHT, so both names ask one question, and a switch cannot
   have a case for each. */
#define GLUT_WINDOW_HEADER_HEIGHT 0x01FB
#define GLUT_VERSION 0x01FC
#define GLUT_RENDERING_CONTEXT 0x01FD
#define GLUT_DIRECT_RENDERING 0x01FE
#define GLUT_FULL_SCREEN 0x01FF
#define GLUT_SKIP_STALE_MOTION_EVENTS 0x0204
#define GLUT_GEOMETRY_VISUALIZE_NORMALS 0x0205
#define GLUT_STROKE_FONT_DRAW_JOIN_DOTS 0x0206
#define GLUT_ALLOW_NEGATIVE_WINDOW_POSITION 0x0207
#define GLUT_WINDOW_SRGB 0x007D
/* Display mode bits, despite their place among the options. GLUT_AUX and GLUT_AUX1 are one bit,
   and it is also the value of GLUT_SRGB, so the number alone does not tell which name was used. */
#define GLUT_AUX 0x1000
#define GLUT_AUX1 0x1000
#define GLUT_AUX2 0x2000
#define GLUT_AUX3 0x4000
#define GLUT_AUX4 0x8000

/* Context requests */
#define GLUT_INIT_MAJOR_VERSION 0x0200
#define GLUT_INIT_MINOR_VERSION 0x0201
#define GLUT_INIT_FLAGS 0x0202
#define GLUT_INIT_PROFILE 0x0203
/* Flags for glutInitContextFlags. GLUT_DEBUG equals GLUT_CORE_PROFILE and GLUT_FORWARD_COMPATIBLE
   equals GLUT_COMPATIBILITY_PROFILE; they do not clash because flags and profile go through
   separate calls. */
#define GLUT_DEBUG 0x0001
#define GLUT_FORWARD_COMPATIBLE 0x0002
#define GLUT_CORE_PROFILE 0x0001
#define GLUT_COMPATIBILITY_PROFILE 0x0002

/* Multisampling option */
#define GLUT_MULTISAMPLE_OPTION 0x0080

typedef void (*GLUTproc)(void);

/* Initialisation */
QW_API void glutInit(int *argcp, char **argv);
/* The glutInit settings apply to windows created afterwards, so call them before glutCreateWindow. */
QW_API void glutInitWindowPosition(int x, int y);
QW_API void glutInitWindowSize(int width, int height);
/* Takes an | of the display mode bits and replaces the earlier mode; bits from two calls do not
   add up. */
QW_API void glutInitDisplayMode(unsigned int mode);
QW_API void glutInitDisplayString(const char *string);
/* Version, flags and profile are separate requests, all of which must be made before the window
   whose context they describe. */
QW_API void glutInitContextVersion(int majorVersion, int minorVersion);
QW_API void glutInitContextFlags(int flags);
QW_API void glutInitContextProfile(int profile);
/* The callback gets a format and a va_list, so it prints with vfprintf or its like, not fprintf.
   It replaces the toolkit's own reporting of errors; the next function does the same for warnings. */
QW_API void glutInitErrorFunc(void (*callback)(const char *fmt, va_list ap));
QW_API void glutInitWarningFunc(void (*callback)(const char *fmt, va_list ap));
QW_API void glutExit(void);

/* Event loop */
QW_API void glutMainLoop(void);
/* Handles what is pending and returns, for programs that run a loop of their own in place of
   glutMainLoop. */
QW_API void glutMainLoopEvent(void);
/* Asks the loop to end; code after glutMainLoop can then run, which otherwise happens only through
   the window-close option. */
QW_API void glutLeaveMainLoop(void);

/* Windows */
QW_API int glutCreateWindow(const char *title);
/* The position is relative to the parent window given first, and the new window becomes current,
   as with glutCreateWindow. */
QW_API int glutCreateSubWindow(int window, int x, int y, int width, int height);
QW_API void glutDestroyWindow(int window);
/* Chooses the current window. Calls without a window argument, callback registrations among them,
   act on it, and GL drawing goes to its context. */
QW_API void glutSetWindow(int window);
QW_API int glutGetWindow(void);
QW_API void glutSetWindowTitle(const char *title);
QW_API void glutSetIconTitle(const char *title);
/* A request, not an immediate change: take the new size from the reshape callback. It also ends
   full screen, which is how turntable gets back to its saved size. */
QW_API void glutReshapeWindow(int width, int height);
QW_API void glutPositionWindow(int x, int y);
QW_API void glutShowWindow(void);
QW_API void glutHideWindow(void);
QW_API void glutIconifyWindow(void);
QW_API void glutPushWindow(void);
QW_API void glutPopWindow(void);
QW_API void glutFullScreen(void);
QW_API void glutLeaveFullScreen(void);
QW_API void glutFullScreenToggle(void);
/* Marks the window for drawing and returns. Several calls before the loop gets round to it lead to
   one display callback, so tickmenu's two timers can both post without drawing twice. */
QW_API void glutPostRedisplay(void);
QW_API void glutPostWindowRedisplay(int window);
/* Shows the finished back buffer of a double-buffered window; without it at the end of a display
   callback, the new frame stays hidden. */
QW_API void glutSwapBuffers(void);
QW_API void glutSetCursor(int cursor);
QW_API void glutWarpPointer(int x, int y);
QW_API void *glutGetWindowData(void);
/* One pointer per window, for the program's own use, read back with glutGetWindowData while that
   window is current. */
QW_API void glutSetWindowData(void *data);

/* Overlays (no overlay planes are offered; these calls are accepted and answered) */
QW_API void glutEstablishOverlay(void);
QW_API void glutRemoveOverlay(void);
QW_API void glutUseLayer(GLenum layer);
QW_API void glutPostOverlayRedisplay(void);
QW_API void glutPostWindowOverlayRedisplay(int window);
QW_API void glutShowOverlay(void);
QW_API void glutHideOverlay(void);
QW_API int glutLayerGet(GLenum query);

/* Menus */
QW_API int glutCreateMenu(void (*callback)(int value));
/* The data pointer goes to the callback with each choice, so it must outlive the menu. tickmenu_ud
   passes addresses of locals in main, which stay valid because main is still running inside the
   loop. */
QW_API int glutCreateMenuUcall(void (*callback)(int value, void *data), void *data);
QW_API void glutDestroyMenu(int menu);
QW_API int glutGetMenu(void);
/* Chooses the menu that the entry calls below act on. glutCreateMenu does this for the new menu,
   so entries can be added straight after it; later changes should select the menu first, as
   tickmenu does. */
QW_API void glutSetMenu(int menu);
QW_API void glutAddMenuEntry(const char *label, int value);
/* The submenu must already exist, so build menus from the innermost outwards. */
QW_API void glutAddSubMenu(const char *label, int submenu);
/* Items count from 1, which is why tickmenu passes i + 1 for its table index i. */
QW_API void glutChangeToMenuEntry(int item, const char *label, int value);
QW_API void glutChangeToSubMenu(int item, const char *label, int submenu);
/* The items after the removed one move up by one number, so when removing several, go from the
   highest to the lowest. */
QW_API void glutRemoveMenuItem(int item);
/* Ties the current menu to a button of the current window; presses of that button then open the
   menu and are not given to the mouse callback. */
QW_API void glutAttachMenu(int button);
QW_API void glutDetachMenu(int button);
QW_API void glutSetMenuFont(int menu, void *font);
QW_API void *glutGetMenuData(void);
QW_API void glutSetMenuData(void *data);

/* Callback registration */
QW_API void glutTimerFunc(unsigned int msecs, void (*callback)(int value), int value);
/* Called over and over while no events wait, so it keeps the processor busy; pass null to take it
   off when there is nothing to animate. */
QW_API void glutIdleFunc(void (*callback)(void));
QW_API void glutDisplayFunc(void (*callback)(void));
/* Runs before the first display as well as on each change of size, so projection and viewport can
   be set here alone. */
QW_API void glutReshapeFunc(void (*callback)(int width, int height));
QW_API void glutKeyboardFunc(void (*callback)(unsigned char key, int x, int y));
QW_API void glutKeyboardUpFunc(void (*callback)(unsigned char key, int x, int y));
QW_API void glutSpecialFunc(void (*callback)(int key, int x, int y));
QW_API void glutSpecialUpFunc(void (*callback)(int key, int x, int y));
QW_API void glutMouseFunc(void (*callback)(int button, int state, int x, int y));
/* For movement with a button held; glutPassiveMotionFunc covers movement with none held. A drag
   handler therefore needs the first together with glutMouseFunc. */
QW_API void glutMotionFunc(void (*callback)(int x, int y));
QW_API void glutPassiveMotionFunc(void (*callback)(int x, int y));
QW_API void glutMouseWheelFunc(void (*callback)(int wheel, int direction, int x, int y));
QW_API void glutEntryFunc(void (*callback)(int state));
QW_API void glutVisibilityFunc(void (*callback)(int state));
QW_API void glutWindowStatusFunc(void (*callback)(int state));
QW_API void glutPositionFunc(void (*callback)(int x, int y));
QW_API void glutCloseFunc(void (*callback)(void));
QW_API void glutWMCloseFunc(void (*callback)(void));
QW_API void glutOverlayDisplayFunc(void (*callback)(void));
QW_API void glutMenuStatusFunc(void (*callback)(int status, int x, int y));
QW_API void glutMenuStateFunc(void (*callback)(int state));
QW_API void glutMenuDestroyFunc(void (*callback)(void));
QW_API void glutSpaceballMotionFunc(void (*callback)(int x, int y, int z));
QW_API void glutSpaceballRotateFunc(void (*callback)(int x, int y, int z));
QW_API void glutSpaceballButtonFunc(void (*callback)(int button, int state));
QW_API void glutButtonBoxFunc(void (*callback)(int button, int state));
QW_API void glutDialsFunc(void (*callback)(int dial, int value));
QW_API void glutTabletMotionFunc(void (*callback)(int x, int y));
QW_API void glutTabletButtonFunc(void (*callback)(int button, int state, int x, int y));
/* pollInterval is in milliseconds and sets how often the stick is read. */
QW_API void glutJoystickFunc(void (*callback)(unsigned int buttons, int x, int y, int z), int pollInterval);
QW_API void glutMultiEntryFunc(void (*callback)(int id, int state));
QW_API void glutMultiButtonFunc(void (*callback)(int id, int x, int y, int button, int state));
QW_API void glutMultiMotionFunc(void (*callback)(int id, int x, int y));
QW_API void glutMultiPassiveFunc(void (*callback)(int id, int x, int y));

/* User-data registrations: the pointer given is handed back unchanged on every call */
QW_API void glutTimerFuncUcall(unsigned int msecs, void (*callback)(int value, void *data), int value, void *data);
/* Each of these takes the plain callback's arguments followed by the data pointer. The toolkit
   keeps only the pointer, so what it points to must live as long as the registration. */
QW_API void glutIdleFuncUcall(void (*callback)(void *data), void *data);
QW_API void glutDisplayFuncUcall(void (*callback)(void *data), void *data);
QW_API void glutReshapeFuncUcall(void (*callback)(int width, int height, void *data), void *data);
QW_API void glutKeyboardFuncUcall(void (*callback)(unsigned char key, int x, int y, void *data), void *data);
QW_API void glutKeyboardUpFuncUcall(void (*callback)(unsigned char key, int x, int y, void *data), void *data);
QW_API void glutSpecialFuncUcall(void (*callback)(int key, int x, int y, void *data), void *data);
QW_API void glutSpecialUpFuncUcall(void (*callback)(int key, int x, int y, void *data), void *data);
QW_API void glutMouseFuncUcall(void (*callback)(int button, int state, int x, int y, void *data), void *data);
QW_API void glutMotionFuncUcall(void (*callback)(int x, int y, void *data), void *data);
QW_API void glutPassiveMotionFuncUcall(void (*callback)(int x, int y, void *data), void *data);
QW_API void glutMouseWheelFuncUcall(void (*callback)(int wheel, int direction, int x, int y, void *data), void *data);
QW_API void glutEntryFuncUcall(void (*callback)(int state, void *data), void *data);
QW_API void glutVisibilityFuncUcall(void (*callback)(int state, void *data), void *data);
QW_API void glutWindowStatusFuncUcall(void (*callback)(int state, void *data), void *data);
QW_API void glutPositionFuncUcall(void (*callback)(int x, int y, void *data), void *data);
QW_API void glutCloseFuncUcall(void (*callback)(void *data), void *data);
QW_API void glutOverlayDisplayFuncUcall(void (*callback)(void *data), void *data);
QW_API void glutMenuStatusFuncUcall(void (*callback)(int status, int x, int y, void *data), void *data);
QW_API void glutMenuDestroyFuncUcall(void (*callback)(void *data), void *data);
QW_API void glutSpaceballMotionFuncUcall(void (*callback)(int x, int y, int z, void *data), void *data);
QW_API void glutSpaceballRotateFuncUcall(void (*callback)(int x, int y, int z, void *data), void *data);
QW_API void glutSpaceballButtonFuncUcall(void (*callback)(int button, int state, void *data), void *data);
QW_API void glutButtonBoxFuncUcall(void (*callback)(int button, int state, void *data), void *data);
QW_API void glutDialsFuncUcall(void (*callback)(int dial, int value, void *data), void *data);
QW_API void glutTabletMotionFuncUcall(void (*callback)(int x, int y, void *data), void *data);
QW_API void glutTabletButtonFuncUcall(void (*callback)(int button, int state, int x, int y, void *data), void *data);
/* Here data follows pollInterval, so the pointer is last, as in the other registrations. */
QW_API void glutJoystickFuncUcall(void (*callback)(unsigned int buttons, int x, int y, int z, void *data), int pollInterval, void *data);
QW_API void glutMultiEntryFuncUcall(void (*callback)(int id, int state, void *data), void *data);
QW_API void glutMultiButtonFuncUcall(void (*callback)(int id, int x, int y, int button, int state, void *data), void *data);
QW_API void glutMultiMotionFuncUcall(void (*callback)(int id, int x, int y, void *data), void *data);
QW_API void glutMultiPassiveFuncUcall(void (*callback)(int id, int x, int y, void *data), void *data);

/* Colour map (colour-index windows) */
QW_API void glutSetColor(int index, GLfloat red, GLfloat green, GLfloat blue);
/* component is GLUT_RED, GLUT_GREEN or GLUT_BLUE, and the result is on the 0 to 1 scale that
   glutSetColor takes. */
QW_API GLfloat glutGetColor(int index, int component);
QW_API void glutCopyColormap(int window);

/* State */
QW_API int glutGet(GLenum query);
QW_API int glutDeviceGet(GLenum query);
/* Meaningful inside a keyboard, special or mouse callback, where it describes that event. Store
   the result if it is needed later, as typeprobe does for its display. */
QW_API int glutGetModifiers(void);
QW_API int glutExtensionSupported(const char *name);
/* Returns the generic pointer type; check it for null before the cast and call. */
QW_API GLUTproc glutGetProcAddress(const char *procName);
QW_API void glutSetOption(GLenum option, int value);
QW_API int *glutGetModeValues(GLenum mode, int *size);

/* Keyboard */
QW_API void glutIgnoreKeyRepeat(int ignore);
QW_API void glutSetKeyRepeat(int repeatMode);
QW_API void glutForceJoystickFunc(void);

/* Bitmap text */
QW_API void glutBitmapCharacter(void *font, int character);
/* A width in pixels for one character; glutBitmapLength adds them up for a string, which is what
   centring text needs. */
QW_API int glutBitmapWidth(void *font, int character);
/* Strings are unsigned char here, so a plain literal needs a cast in C++. Bytes above 127 then
   index the font as positive numbers. */
QW_API int glutBitmapLength(void *font, const unsigned char *string);
QW_API int glutBitmapHeight(void *font);
/* Starts at the current raster position, like glutBitmapCharacter. If that position is clipped,
   nothing is drawn. */
QW_API void glutBitmapString(void *font, const unsigned char *string);

/* Stroke text */
QW_API void glutStrokeCharacter(void *font, int character);
/* Stroke text is measured in model units, not pixels, since it is drawn as lines and follows the
   matrices. Drawing a character also translates the modelview matrix by its width, so push and pop
   around a string. */
QW_API int glutStrokeWidth(void *font, int character);
QW_API int glutStrokeLength(void *font, const unsigned char *string);
QW_API void glutStrokeString(void *font, const unsigned char *string);
QW_API GLfloat glutStrokeHeight(void *font);
QW_API GLfloat glutStrokeWidthf(void *font, int character);
QW_API GLfloat glutStrokeLengthf(void *font, const unsigned char *string);

/* Built-in solids */
QW_API void glutWireCube(double size);
/* size is the length of an edge, centred on the origin: turntable's 1.5 reaches 0.75 each way. */
QW_API void glutSolidCube(double size);
QW_API void glutWireSphere(double radius, GLint slices, GLint stacks);
QW_API void glutSolidSphere(double radius, GLint slices, GLint stacks);
QW_API void glutWireCone(double base, double height, GLint slices, GLint stacks);
/* The base lies at z 0 and the tip at z height, so a cone that should stand along y has to be
   rotated first. */
QW_API void glutSolidCone(double base, double height, GLint slices, GLint stacks);
QW_API void glutWireTorus(double innerRadius, double outerRadius, GLint sides, GLint rings);
/* innerRadius is the radius of the tube and outerRadius the distance from the centre to the middle
   of the tube; the hole's radius is their difference. */
QW_API void glutSolidTorus(double innerRadius, double outerRadius, GLint sides, GLint rings);
QW_API void glutWireDodecahedron(void);
QW_API void glutSolidDodecahedron(void);
QW_API void glutWireOctahedron(void);
QW_API void glutSolidOctahedron(void);
QW_API void glutWireTetrahedron(void);
QW_API void glutSolidTetrahedron(void);
QW_API void glutWireIcosahedron(void);
QW_API void glutSolidIcosahedron(void);
QW_API void glutWireRhombicDodecahedron(void);
QW_API void glutSolidRhombicDodecahedron(void);
/* offset must point to three doubles; the array length in the declaration is not checked. The
   number of pieces grows fourfold with each level. */
QW_API void glutWireSierpinskiSponge(int numLevels, double offset[3], double scale);
QW_API void glutSolidSierpinskiSponge(int numLevels, double offset[3], double scale);
QW_API void glutWireCylinder(double radius, double height, GLint slices, GLint stacks);
QW_API void glutSolidCylinder(double radius, double height, GLint slices, GLint stacks);
QW_API void glutWireTeapot(double size);
/* Wound clockwise, unlike the other solids that turntable draws, so with face culling on, switch
   glFrontFace around the call. */
QW_API void glutSolidTeapot(double size);
QW_API void glutWireTeacup(double size);
QW_API void glutSolidTeacup(double size);
QW_API void glutWireTeaspoon(double size);
QW_API void glutSolidTeaspoon(double size);
/* These three name the shader attributes that receive a solid's positions, normals and texture
   coordinates, for programs that do not use the fixed pipeline. */
QW_API void glutSetVertexAttribCoord3(GLint attrib);
QW_API void glutSetVertexAttribNormal(GLint attrib);
QW_API void glutSetVertexAttribTexCoord2(GLint attrib);

/* Game mode */
QW_API void glutGameModeString(const char *string);
/* Uses the mode asked for with glutGameModeString, so that call comes first. */
QW_API int glutEnterGameMode(void);
QW_API void glutLeaveGameMode(void);
QW_API int glutGameModeGet(GLenum query);

/* Misc */
QW_API void glutReportErrors(void);

/* Colour-index windows are emulated on RGBA ones. The GL calls that carry
 * colour indexes come to the toolkit through these macros, and go straight
 * to GL in every other window. */
QW_API void qwMaterialfv(GLenum face, GLenum pname, const GLfloat *params);
/* Each replacement has the same parameters as the GL call it stands for, because the macros below
   change only the name and leave the arguments alone. */
QW_API void qwMaterialiv(GLenum face, GLenum pname, const GLint *params);
/* The letters after Index give the argument type, and a v marks a pointer to the value, as in GL.
   Every variant needs its own function, since the macros map names one to one. */
QW_API void qwIndexd(GLdouble c);
QW_API void qwIndexf(GLfloat c);
QW_API void qwIndexi(GLint c);
QW_API void qwIndexs(GLshort c);
QW_API void qwIndexub(GLubyte c);
QW_API void qwIndexdv(const GLdouble *c);
QW_API void qwIndexfv(const GLfloat *c);
QW_API void qwIndexiv(const GLint *c);
QW_API void qwIndexsv(const GLshort *c);
QW_API void qwIndexubv(const GLubyte *c);
/* Sets the clear value for colour-index drawing; the matching glClear also comes to the toolkit,
   through the macro for qwClear. */
QW_API void qwClearIndex(GLfloat c);
QW_API void qwBitmap(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove, GLfloat ymove,
                     const GLubyte *bitmap);
/* The pixels are colour indexes only when format is GL_COLOR_INDEX; other formats pass through
   here too, because the macro cannot see the arguments. */
QW_API void qwDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const void *pixels);
QW_API void qwCopyPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum type);

/* Accumulation buffers are emulated where the window system gives none.
 * These calls come to the toolkit through the macros below, and go straight
 * to GL in every window whose accumulation buffer is GL's own. */
QW_API void qwAccum(GLenum op, GLfloat value);
/* mask may hold GL_ACCUM_BUFFER_BIT along with the other buffer bits, so one call can touch both
   an emulated buffer and GL's own. */
QW_API void qwClear(GLbitfield mask);
/* Accumulation state such as GL_ACCUM_RED_BITS can be asked for in four result types, so all four
   glGet forms are redirected. */
QW_API void qwGetIntegerv(GLenum pname, GLint *params);
QW_API void qwGetFloatv(GLenum pname, GLfloat *params);
QW_API void qwGetDoublev(GLenum pname, GLdouble *params);
QW_API void qwGetBooleanv(GLenum pname, GLboolean *params);

#ifndef QW_TOOLKIT_SOURCE
/* A source that defines QW_TOOLKIT_SOURCE before this header keeps the real GL names; otherwise a
   glClear written inside qwClear would turn into a call to itself. The header includes gl.h before
   these lines, so GL's own prototypes are read under their real names. A new redirection needs
   both a prototype above and a macro here. */
#define glMaterialfv qwMaterialfv
#define glMaterialiv qwMaterialiv
#define glIndexd qwIndexd
#define glIndexf qwIndexf
#define glIndexi qwIndexi
#define glIndexs qwIndexs
#define glIndexub qwIndexub
#define glIndexdv qwIndexdv
#define glIndexfv qwIndexfv
#define glIndexiv qwIndexiv
#define glIndexsv qwIndexsv
#define glIndexubv qwIndexubv
#define glClearIndex qwClearIndex
#define glBitmap qwBitmap
#define glDrawPixels qwDrawPixels
#define glCopyPixels qwCopyPixels
#define glAccum qwAccum
/* The macros take no arguments, so they also replace a bare name: taking the address of glClear
   gives qwClear. Code that calls GL without including this header is not redirected. */
#define glClear qwClear
#define glGetIntegerv qwGetIntegerv
#define glGetFloatv qwGetFloatv
#define glGetDoublev qwGetDoublev
#define glGetBooleanv qwGetBooleanv
#endif

#ifdef __cplusplus
}
#endif

#endif /* QUILLWIN_QUILLWIN_H */
